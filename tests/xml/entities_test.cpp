// Entity encoding and decoding of the German letters, the section sign and the angle brackets.
#include <gtest/gtest.h>

#include "xml/document.h"

namespace {

struct Conversion {
    const char* in;
    const char* out;
};

TEST(EntitiesTest, Encode) {
    const Conversion cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a<b", "a&lt;b"},
        {"x > y", "x &gt; y"},
        {"\xFC\xF6\xE4\xDC\xD6\xC4\xDF\xA7", "&uuml;&ouml;&auml;&Uuml;&Ouml;&Auml;&szlig;&sect;"},
        {"A & B &amp;", "A & B &amp;"},     // the ampersand is never encoded
        {"caf\xE9 \x80\xFF", "caf\xE9 \x80\xFF"},  // other bytes above 0x7E are copied
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(VyXMLEncodeEntities(c.in), c.out) << c.in;
    }
}

TEST(EntitiesTest, Decode) {
    const Conversion cases[] = {
        {"&Auml;rger", "\xC4rger"},
        {"&uuml;&ouml;&auml;&Uuml;&Ouml;&Auml;&szlig;&sect;", "\xFC\xF6\xE4\xDC\xD6\xC4\xDF\xA7"},
        {"Stra&szlig;e", "Stra\xDF" "e"},
        // Short texts are decoded too: a value "<" is stored as "&lt;".
        {"&lt;", "<"},
        {"&gt;", ">"},
        {"a&lt;", "a<"},
        {"&lt;&gt;", "<>"},
        // The ampersand's own entities pass through unchanged.
        {"&amp;", "&amp;"},
        {"x&amp;y", "x&amp;y"},
        {"&quot;&apos;&nbsp;", "&quot;&apos;&nbsp;"},
        {"&&lt;", "&<"},
        {"&", "&"},
        {"a&", "a&"},
        {"&uuml", "&uuml"},
        {"&szlig", "&szlig"},
        {"&UUML;", "&UUML;"},
        // Numeric entities: one to three decimal digits with a value 1..255 give that byte.
        {"&#65;B", "AB"},
        {"&#065;", "A"},
        {"&#10;", "\n"},
        {"&#255;", "\xFF"},
        {"x&#1;", "x\x01"},
        // Anything else stays as it stands (no NUL byte, no truncated value, no lost "#").
        {"&#1234;x", "&#1234;x"},
        {"&#0;", "&#0;"},
        {"&#000;", "&#000;"},
        {"&#256;", "&#256;"},
        {"&#;", "&#;"},
        {"&#6a;", "&#6a;"},
        {"&#x41;", "&#x41;"},
        {"&#-1;", "&#-1;"},
        {"&#65", "&#65"},
        {"&#", "&#"},
        {"&#&lt;", "&#<"},
    };
    for (const Conversion& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(&VyXMLDecodeEntities(text), &text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(EntitiesTest, DecodeUndoesEncodeForTextWithoutAmpersand) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '&') all += static_cast<char>(byte);
    }
    std::string text = VyXMLEncodeEntities(all);
    EXPECT_EQ(VyXMLDecodeEntities(text), all);
}

}  // namespace
