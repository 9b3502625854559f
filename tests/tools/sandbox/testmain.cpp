#include <gtest/gtest.h>

#include <QCoreApplication>

#include <curl/curl.h>

int main(int argc, char **argv) {
    // QProcess wants an application object; curl wants its global set-up once.
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    curl_global_cleanup();
    return result;
}
