#include <gtest/gtest.h>

#include "statistics/UrlDomain.h"

TEST(UrlDomain, EdgesOfHostAndFallback) {
    struct Case {
        const char* address;
        const char* domain;
    };
    const Case cases[] = {
        {"https://www.example.org:8443/path/page?q=1#top", "example.org"},
        {"https://wwwexample.org/", "wwwexample.org"},
        {"http://www/", "www"},
        {"https://news.example.com/a", "news.example.com"},
        {"about:blank", ""},
        {"data:text/html,hello", "/html,hello"},
        {"file:///home/user/page.html", "///home/user/page.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(urlDomain(QUrl(QString::fromUtf8(c.address))), c.domain);
    }
}
