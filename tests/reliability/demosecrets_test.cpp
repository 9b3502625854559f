// The demo's steps, run as scripts/demo runs them, with pos-host behind a
// wrapper that keeps a raw copy of everything going in and out: the demo hides
// what it knows to be secret, so its own output alone would prove nothing.

#include "e2e.h"
#include "secretscan.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace e2e;
using namespace reliability;

namespace {

// Appends with tee -a, since the demo steps share one capture directory and a later run must not
// erase an earlier one's bytes. PIPESTATUS[1] is the status of pos-host, the middle command of the
// pipeline; a plain exit would report the last tee's instead.
const char wrapperScript[] = R"(#!/bin/bash
tee -a "$CAPTURE/stdin" | "$REAL_POS_HOST" "$@" 2> >(tee -a "$CAPTURE/stderr" >&2) |
    tee -a "$CAPTURE/stdout"
exit "${PIPESTATUS[1]}"
)";

// A file that can't be opened reads as empty, so a capture that was never written fails the token
// count or the log check below.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two hex digits per byte, so randomHex(20) gives 40 characters; bounded(256) excludes its limit
// and yields 0 to 255.
QByteArray randomHex(int bytes) {
    QByteArray raw;
    for (int i = 0; i < bytes; ++i)
        raw += static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// Every "token" that pos-host was handed on its standard input.
QByteArrayList tokensSent(const QByteArray &input) {
    // Repeats are kept: one token sent twice counts as two.
    QByteArrayList tokens;
    for (const QByteArray &line : input.split('\n')) {
        const auto object = parseObject(line);
        if (object && object->contains("token"))
            tokens << object->value("token").toString().toUtf8();
    }
    return tokens;
}

TEST(DemoOutput, NoSecretInWhatTheDemoOrEitherProgramPrints) {
    SandboxOptions options;
    options.secretKey = randomHex(20); // as the demo makes its key
    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.start(options)) << qPrintable(sandbox.error());
    TillRoot root;
    ASSERT_TRUE(root.writeSettings(sandbox.pluginSettings(true)));

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString wrapper = work.filePath("pos-host");
    {
        // The enclosing block closes the file before the demo runs it: closing flushes the text,
        // and Linux refuses to execute a file still open for writing.
        QFile file(wrapper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wrapperScript);
    }
    // Bash has to read the script as well as execute it, so both permissions are needed.
    ASSERT_TRUE(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CAPTURE", work.path());
    environment.insert("REAL_POS_HOST", posHostExecutable());

    QByteArray demoOutput;
    // The steps run in this order against one sandbox, till root and story file, each in a new
    // process.
    for (const QStringList &step :
         {QStringList{"info"}, QStringList{"dialog", "--screenshot", work.filePath("s.png")},
          QStringList{"session"}, QStringList{"ledger"}}) {
        QProcess demo;
        demo.setProcessEnvironment(environment);
        // Merging the channels puts the demo's error output under the scan too.
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.setStandardInputFile(QProcess::nullDevice());
        demo.start("python3", QStringList{DEMO_STEPS_SCRIPT}
                                  << step << "--pos-host" << wrapper << "--plugin"
                                  << pluginLibrary() << "--root" << root.path() << "--story"
                                  << work.filePath("story.json") << "--base-url"
                                  << sandbox.baseUrl());
        ASSERT_TRUE(demo.waitForStarted(60000));
        // A step still running after ten minutes is killed, and the short wait below collects the
        // ended process.
        if (!demo.waitForFinished(600000))
            demo.kill();
        demo.waitForFinished(5000);
        demoOutput += demo.readAll();
        EXPECT_EQ(demo.exitCode(), 0) << step.first().toStdString() << ":\n"
                                      << demoOutput.constData();
    }

    const QByteArray posHostError = readFile(work.filePath("stderr"));
    const QByteArray posHostOutput = readFile(work.filePath("stdout"));
    const QByteArrayList tokens = tokensSent(readFile(work.filePath("stdin")));
    // The scan must have something to look for: the demo pays twice.
    ASSERT_EQ(tokens.size(), 2);
    ASSERT_TRUE(posHostError.contains("Подтверждение операции")) << "debug log lines expected";

    // The captured input is left out, because the tokens belong there.
    const QByteArray everything = demoOutput + posHostOutput + posHostError +
                                  sandbox.standardOutput() + sandbox.standardError();
    EXPECT_EQ(secretsIn(everything, {options.secretKey, tokens}), QStringList());
}

} // namespace
