#include "shell/ShownAddress.h"

#include <gtest/gtest.h>

using namespace shell;

TEST(ShownAddress, PasswordLeftOutOfAddressesOnly)
{
    struct Row {
        const char* name;
        const char* address;
        const char* shown;
    } rows[] = {
        {"user and password", "http://anna:s3cret@127.0.0.1:8080/inside", "http://anna@127.0.0.1:8080/inside"},
        {"typed without a scheme", "anna:s3cret@example.com/a", "anna@example.com/a"},
        {"password with a colon and an at", "https://anna:a:b@c@example.com/", "https://anna@example.com/"},
        {"empty password", "http://anna:@example.com/", "http://anna@example.com/"},
        {"at sign in the path stays", "http://example.com:8080/a@b:c", "http://example.com:8080/a@b:c"},
        {"at sign in the query stays", "http://example.com/?to=x:y@z", "http://example.com/?to=x:y@z"},
        {"user name alone", "ftp://anna@example.com/", "ftp://anna@example.com/"},
        {"port after the user", "http://anna@example.com:8080/", "http://anna@example.com:8080/"},
        {"mail address", "mailto:anna:x@example.com", "mailto:anna:x@example.com"},
        {"search words", "who is anna:x@example", "who is anna:x@example"},
        {"plain address", "example.com/a?b=c", "example.com/a?b=c"},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WithoutPassword(QString::fromUtf8(row.address)).toStdString(), row.shown) << row.name;
}
