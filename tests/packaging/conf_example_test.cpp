// The example settings show every key of the settings description, commented
// out, with the value the plugin takes when the key is missing, and no key
// the plugin does not read.

#include "clickpasssettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace settings = clickpass::settings;

// One "name=value" line of the example file; the name itself is the key of the multimap that holds
// it.
struct StatedKey {
    std::string section;
    std::string value;
    bool commentedOut = false;
    int line = 0;
};

// Comment text begins with "; ", a key shown commented out with ";name=".
std::multimap<std::string, StatedKey> readStatedKeys(const char *path) {
    static const std::regex section(R"(^\[([^\]]*)\]\s*$)");
    // A name must follow the semicolon directly, so comment text with its space after ";" is
    // passed over. ";timeout=5" splits into ";", "timeout" and "5"; the value is everything after
    // the first "=", further "=" signs included.
    static const std::regex keyLine(R"(^(;?)([A-Za-z][A-Za-z0-9]*)=(.*)$)");
    // A multimap keeps a key that is written twice, so that the test can count it; a map would
    // hide the second one.
    std::multimap<std::string, StatedKey> keys;
    std::ifstream file(path);
    std::string text;
    std::string currentSection;
    for (int number = 1; std::getline(file, text); ++number) {
        std::smatch match;
        if (std::regex_match(text, match, section))
            currentSection = match[1];
        else if (std::regex_match(text, match, keyLine))
            keys.emplace(match[2], StatedKey{currentSection, match[3], match[1] == ";", number});
    }
    return keys;
}

const std::multimap<std::string, StatedKey> &statedKeys() {
    // The file is read once, on first use, and shared by all the tests here. A file that cannot be
    // opened gives an empty map, which is why its readability has a test of its own.
    static const std::multimap<std::string, StatedKey> keys =
        readStatedKeys(CLICKPASS_CONF_EXAMPLE);
    return keys;
}

// The default as it is written in the file.
std::string defaultText(const settings::Key &key) {
    // Booleans have their default in defaultNumber as well, where any value but 0 is written as
    // "true". Text and addresses fall through to defaultText.
    switch (key.kind) {
    case settings::Kind::WholeNumber:
        return std::to_string(key.defaultNumber);
    case settings::Kind::Boolean:
        return key.defaultNumber != 0 ? "true" : "false";
    case settings::Kind::Text:
    case settings::Kind::Url:
        break;
    }
    return key.defaultText;
}

bool isDescribed(const std::string &name) {
    for (const settings::Key &key : settings::kKeys) {
        if (name == key.name)
            return true;
    }
    return false;
}

TEST(ConfExample, IsReadable) {
    EXPECT_TRUE(std::ifstream(CLICKPASS_CONF_EXAMPLE).good()) << CLICKPASS_CONF_EXAMPLE;
}

class ConfExampleKey : public testing::TestWithParam<settings::Key> {};

TEST_P(ConfExampleKey, IsShownOnceCommentedOutWithItsDefault) {
    const settings::Key &key = GetParam();
    const auto [first, last] = statedKeys().equal_range(key.name);
    // This has to stop the test: with no entry, first would not point at an element and could not
    // be read below.
    ASSERT_EQ(std::distance(first, last), 1) << key.name << " is not shown exactly once";
    const StatedKey &stated = first->second;
    EXPECT_EQ(stated.section, settings::kSection) << "line " << stated.line;
    EXPECT_TRUE(stated.commentedOut) << "line " << stated.line << " sets " << key.name;
    EXPECT_EQ(stated.value, defaultText(key)) << "line " << stated.line;
}

INSTANTIATE_TEST_SUITE_P(EachDescribedKey, ConfExampleKey, testing::ValuesIn(settings::kKeys),
                         [](const testing::TestParamInfo<settings::Key> &info) {
                             // The key's name becomes part of the test's name, so it must be
                             // unique and hold only characters GoogleTest accepts there.
                             return std::string(info.param.name);
                         });

TEST(ConfExample, NamesNoKeyThePluginDoesNotRead) {
    // Unknown names are gathered first, so that one failure lists them all with their lines.
    std::vector<std::string> unknown;
    for (const auto &[name, stated] : statedKeys()) {
        if (!isDescribed(name))
            unknown.push_back(name + " (line " + std::to_string(stated.line) + ")");
    }
    EXPECT_TRUE(unknown.empty()) << testing::PrintToString(unknown);
}

} // namespace
