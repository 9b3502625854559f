#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <iterator>

// The plugin's settings: the file, the name the host's settings store adds it
// under, and the keys of its one section. The plugin reads them by this
// description, the devkit's settings check checks a file against it, and the
// tests write files from it.
//
// Plain Latin-1 data, no QString: the host's settings store keeps the strings
// it is given past the plugin's unload, so the plugin makes its own at run
// time rather than share literals of its image.
namespace clickpass::settings {

inline constexpr const char *kFilePath = "/tillstore/cash/paysystems/clickpass/clickpass.conf";
// The plugin's payment journal, beside the settings file; the host's user
// owns it and alone may read it.
inline constexpr const char *kJournalFolder = "/tillstore/cash/paysystems/clickpass/journal";
// A development host that keeps the till's paths below a folder of its own
// names that folder to the plugin here; a till leaves it unset.
inline constexpr const char *kTillRootVariable = "CLICKPASS_TILL_ROOT";
inline constexpr const char *kStoreName = "ClickPass";
inline constexpr const char *kSection = "Main";

enum class Kind { Text, WholeNumber, Boolean, Url };

// In the order the plugin reads them.
enum class KeyId {
    Timeout,
    Url,
    SecretKey,
    MerchantUserId,
    ServiceId,
    ConfirmMode,
    PaymentProvider,
};

struct Key {
    KeyId id;
    const char *name; // in the section
    Kind kind;
    const char *defaultText; // of a Text or Url key
    int defaultNumber;       // of a WholeNumber key; of a Boolean key 1 for true, 0 for false
};

inline constexpr Key kKeys[] = {
    {KeyId::Timeout, "timeout", Kind::WholeNumber, "", 10},
    {KeyId::Url, "url", Kind::Url, "http://127.0.0.1", 0},
    {KeyId::SecretKey, "secretKey", Kind::Text, "", 0},
    {KeyId::MerchantUserId, "merchantUserId", Kind::Text, "", 0},
    {KeyId::ServiceId, "serviceId", Kind::Text, "", 0},
    {KeyId::ConfirmMode, "confirmMode", Kind::Boolean, "", 1},
    {KeyId::PaymentProvider, "paymentProvider", Kind::WholeNumber, "", 64},
};

constexpr const Key &key(KeyId id) {
    return kKeys[static_cast<std::size_t>(id)];
}

// One row for each id, at the place of its id; PaymentProvider is the last.
constexpr bool eachKeyAtItsId() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (static_cast<std::size_t>(kKeys[i].id) != i)
            return false;
    }
    return std::size(kKeys) == static_cast<std::size_t>(KeyId::PaymentProvider) + 1;
}
static_assert(eachKeyAtItsId(), "key() finds each key by its id");

// The file holds the secret key in the clear, so it must be private to its
// owner.
constexpr bool isReadableByOthers(unsigned mode) {
    return (mode & (S_IRGRP | S_IROTH)) != 0;
}

} // namespace clickpass::settings
