// Lines of a pos-host session, as a cashier's script or a test would type them.
#include "sessionline.h"

#include "fakeprocessing.h"
#include "fuzzrules.h"
#include "qtjsonleak.h"
#include "quietlogs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

#include <sanitizer/lsan_interface.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    silenceLogs();
    // Answers at once, so that only the line reader and the answer writer run.
    static tests::doubles::FakeProcessing processing;
    const QByteArray line(reinterpret_cast<const char *>(data), int(size));
    QByteArray output;
    if (mayLeakInQtParser(line.trimmed())) {
        __lsan::ScopedDisabler qtParserLeaks;
        output = poshost::handleSessionLine(processing, line);
    } else {
        output = poshost::handleSessionLine(processing, line);
    }

    // What it was asked is of no use here and would only grow.
    processing.payments.clear();
    processing.cancels.clear();
    processing.messages.clear();

    // Exactly one line out for each line in, and it is a JSON object.
    if (!output.endsWith('\n') || output.indexOf('\n') != output.size() - 1)
        violated("one output line per input line");
    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !answer.isObject())
        violated("the output line is a JSON object");
    return 0;
}
