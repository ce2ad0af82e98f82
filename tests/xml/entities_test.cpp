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
        {"A & B &amp;", "A & B &amp;"},     // an ampersand the reader leaves alone stays bare
        // An ampersand that would begin an entity the reader decodes is written "&#38;", so the
        // text reads back as typed.
        {"&#65;", "&#38;#65;"},
        {"&lt;b&gt;", "&#38;lt;b&#38;gt;"},
        {"x&uuml;&sect;&szlig;", "x&#38;uuml;&#38;sect;&#38;szlig;"},
        {"&#38;", "&#38;#38;"},
        {"&#0; &#256; &#1234; &uuml &UUML; &#", "&#0; &#256; &#1234; &uuml &UUML; &#"},
        {"&&lt;", "&&#38;lt;"},
        {"&<", "&&lt;"},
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

TEST(EntitiesTest, DecodeUndoesEncode) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    const char* const texts[] = {"&#65;&#065;&#10;&#255;", "&lt;&gt;&amp;&uuml;&Auml;&szlig;&sect;", "&#38;#65;",
                                 "&&&#1;&", "a&#6", "&#6<5;", all.c_str()};
    for (const char* typed : texts) {
        std::string text = VyXMLEncodeEntities(typed);
        EXPECT_EQ(VyXMLDecodeEntities(text), typed);
    }
}

// A field of a record goes through the element's converted text, the written form and the
// parser and is read back decoded: every text comes back as typed.
TEST(EntitiesTest, RecordFieldRoundTripKeepsLiteralEntityReferences) {
    const char* const values[] = {"&#65;", "&lt;", "a&lt;b&gt;c", "M\xFCller & S\xF6hne &amp; &#38;", "&#10;", "x&"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        CVyXMLDocument writer;
        CVyXMLData* record = nullptr;
        ASSERT_EQ(writer.CreateNode(record, K_VYXML_NODE), K_VYRES_OK);
        record->SetTagName("DATACALL");
        ASSERT_EQ(writer.AppendChild(writer.GetOrCreateRoot(), record), K_VYRES_OK);
        CVyXMLData* field = nullptr;
        ASSERT_EQ(writer.AddChildElement(field, record, "comment", value, true), K_VYRES_OK);
        ASSERT_EQ(writer.GetRoot()->BuildText(), K_VYRES_OK);

        CVyXMLDocument reader;
        ASSERT_EQ(reader.Parse(writer.GetRoot()->GetText()), K_VYRES_OK);
        CVyXMLData* read = nullptr;
        ASSERT_EQ(reader.FindNodeByName(read, "comment", K_VYXML_ELEMENT), K_VYRES_OK);
        std::string decoded;
        EXPECT_EQ(read->GetDecodedContent(decoded), value);
    }
}

}  // namespace
