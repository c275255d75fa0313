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
        // Internationalised hosts stay in their ASCII form: a look-alike keeps its own name.
        {"https://xn--80ak6aa92e.com/", "xn--80ak6aa92e.com"},
        {"https://www.xn--mnchen-3ya.de/karte", "xn--mnchen-3ya.de"},
        {"https://bücher.example/", "xn--bcher-kva.example"},
        {"https://fonts.example/css?family=Roboto|Lato&v={x}", "fonts.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(urlDomain(QUrl(QString::fromUtf8(c.address))), c.domain);
    }
}
