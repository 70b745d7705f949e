#include "shell/OutsideAddresses.h"

#include <gtest/gtest.h>

namespace {

// Every service of the product itself lies on the product's own site, which by default is a
// reserved name that reaches no one; an environment variable still points one elsewhere.
TEST(OutsideAddresses, ProductServicesLieOnTheProductSite)
{
    const char* services[] = {"update", "updateprogram", "appstore", "themestore", "whatsnew", "downloadcount",
                              "safecheck", "translate", "navsearch", "producthome", "feedback"};
    EXPECT_EQ(shell::ProductSite(), QStringLiteral("https://veltrana.example"));
    for (const char* name : services) {
        const QByteArray var = "VELTRANA_ADDRESS_" + QByteArray(name).toUpper();
        const QByteArray kept = qgetenv(var.constData());
        const bool wasSet = qEnvironmentVariableIsSet(var.constData());
        qunsetenv(var.constData());
        EXPECT_TRUE(shell::OutsideAddress(name).startsWith(QStringLiteral("https://veltrana.example/"))) << name;
        qputenv(var.constData(), "http://127.0.0.1:9/x");
        EXPECT_EQ(shell::OutsideAddress(name), QStringLiteral("http://127.0.0.1:9/x")) << name;
        if (wasSet)
            qputenv(var.constData(), kept);
        else
            qunsetenv(var.constData());
    }
    EXPECT_EQ(shell::OutsideAddress("updateprogram"), QStringLiteral("https://veltrana.example/Downloads/update_v4.exe"));
}

} // namespace
