// The engine's one percent-encoder and the link checks built on it.
#include <gtest/gtest.h>

#include "engine/web/Url.h"

namespace {

// Runs Url's helpers over tables of literal strings, naming the offending input on a mismatch.
// Escaping works on bytes, so the two-byte é becomes two escapes, while MailTo escapes the subject
// and body but leaves the address's @ as it is.
TEST(UrlTest, EscapeKeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    for (const Case c : {Case{"a b", "a%20b"}, Case{"1+1=2", "1%2B1%3D2"}, Case{"A-z_0.9~", "A-z_0.9~"},
                         Case{"x&y?z#", "x%26y%3Fz%23"}, Case{"line\nnext", "line%0Anext"}, Case{"é", "%C3%A9"},
                         Case{"", ""}}) {
        EXPECT_EQ(Engine::Url::Escape(c.text), c.escaped) << c.text;
    }
    EXPECT_EQ(Engine::Url::MailTo("a@b.example", "Hi there", "x+y"), "mailto:a@b.example?subject=Hi%20there&body=x%2By");
}

TEST(UrlTest, OnlyHttpAndHttpsAreWebPages) {
    for (const char* yes : {"https://a.example/p", "HTTP://a.example", "http://x"}) EXPECT_TRUE(Engine::Url::IsWebUrl(yes)) << yes;
    // A scheme with no host fails, and so does a leading space: the check does not trim its input.
    for (const char* no : {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b", " https://a", "-x"})
        EXPECT_FALSE(Engine::Url::IsWebUrl(no)) << no;
}

}  // namespace
