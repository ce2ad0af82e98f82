// Parses and writes a generated settings-style document of about 1 MB with CVyXMLDocument
// and, for comparison, with pugixml; prints MB/s of each and the ratio ours/pugixml.
// The document uses only what both read alike (no "<--" comments, which pugixml rejects).
// Every timed run is checked: each parse must succeed with the whole tree, and both writers
// must give the same text (the input itself), so a contender that does less cannot win.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "xml/document.h"

namespace {

constexpr std::size_t kTargetBytes = 1u << 20;
constexpr int kRepetitions = 40;

std::string Record(int index) {
    const std::string n = std::to_string(index);
    std::string r;
    r += "\t\t<SNOM_PHONE_PROFILE identifier=\"snom-" + n + "\" datatype=\"69\">\n";
    r += "\t\t\t<hostname>10.1." + std::to_string(index / 250) + "." + std::to_string(index % 250) + "</hostname>\n";
    r += "\t\t\t<hostport>80</hostport>\n";
    r += "\t\t\t<displayname>B&uuml;ro M&uuml;ller " + n + "</displayname>\n";
    r += "\t\t\t<location>Stra&szlig;e " + n + " &sect; 4 &lt;Nord&gt;</location>\n";
    r += "\t\t\t<adminlogin />\n";
    r += "\t\t\t<VYSTRING_LIST identifier=\"numbers\" count=\"3\">\n";
    for (int k = 1; k <= 3; ++k) {
        r += "\t\t\t\t<PHONE_NUMBER identifier=\"" + std::to_string(k) + "\" category=\"OFFICE\">";
        r += "<number>+49 30 " + n + std::to_string(k) + "</number><state>ACTIVE</state></PHONE_NUMBER>\n";
    }
    r += "\t\t\t</VYSTRING_LIST>\n";
    r += "\t\t\t<flagactionurl>TRUE</flagactionurl>\n";
    r += "\t\t</SNOM_PHONE_PROFILE>\n";
    return r;
}

constexpr const char* kDeclaration = "<?xml version=\"1.0\"?>";

// The document element; the document is the declaration and it, each followed by a line break.
std::string GenerateElement() {
    std::string text = "<SNOMMS_DEFAULT>\n\t<languagetag>de</languagetag>\n";
    text += "\t<SNOM_PHONE_PROFILE_HANDLER datatype=\"69\">\n";
    for (int i = 0; text.size() < kTargetBytes; ++i) text += Record(i);
    text += "\t</SNOM_PHONE_PROFILE_HANDLER>\n</SNOMMS_DEFAULT>";
    return text;
}

// One contender: setup and teardown run outside the clock; the best time counts.
struct Contender {
    const char* name;
    std::function<void()> setup;
    std::function<void()> measured;
    std::function<void()> teardown;
    double best = 1e9;
};

// Runs the contenders in turns, so that a busy machine slows them alike.
void Race(std::vector<Contender>& contenders) {
    for (int i = 0; i < kRepetitions; ++i) {
        for (Contender& c : contenders) {
            c.setup();
            const auto start = std::chrono::steady_clock::now();
            c.measured();
            const auto stop = std::chrono::steady_clock::now();
            c.teardown();
            c.best = std::min(c.best, std::chrono::duration<double>(stop - start).count());
        }
    }
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void Row(const char* what, std::size_t bytes, double seconds) {
    std::printf("  %-34s %8.1f MB/s  (%.3f ms)\n", what, bytes / seconds / 1e6, seconds * 1e3);
}

// Failed checks of the timed runs, by contender.
int g_failures = 0;

void Check(bool good, const char* what) {
    if (good) return;
    if (++g_failures <= 5) std::fprintf(stderr, "check failed: %s\n", what);
}

// pugixml writes an empty element "<a/>" where ours writes "<a />", and keeps no text outside
// the document element.
std::string AsPugixmlWrites(std::string text) {
    for (std::size_t at = text.find(" />"); at != std::string::npos; at = text.find(" />", at)) text.erase(at, 1);
    return text;
}

}  // namespace

int main() {
    const std::string element = GenerateElement();
    const std::string text = kDeclaration + ("\n" + element) + "\n";
    std::printf("document: %zu bytes, best of %d runs\n", text.size(), kRepetitions);

    // The tree ours must build every time: as many nodes as the first parse made.
    std::size_t nodes = 0;
    {
        CVyXMLDocument first;
        if (VyFailed(first.Parse(text))) {
            std::fprintf(stderr, "CVyXMLDocument did not parse the document: %s\n", first.GetErrorText().c_str());
            return 1;
        }
        nodes = first.GetNodes().size();
        std::printf("nodes: %zu\n", nodes);
    }

    auto nothing = [] {};
    CVyXMLDocument* ours = nullptr;
    pugi::xml_document* pugi = nullptr;
    VyResult oursParsed = K_VYRES_OK;
    pugi::xml_parse_result pugiParsed;
    auto newPugi = [&] { pugi = new pugi::xml_document; };
    auto checkPugi = [&] {
        Check(pugiParsed && pugi->document_element(), "pugixml parse");
        delete pugi;
    };
    std::vector<Contender> parse = {
        {"CVyXMLDocument::Parse", [&] { ours = new CVyXMLDocument; }, [&] { oursParsed = ours->Parse(text); },
         [&] {
             Check(VySucceeded(oursParsed) && ours->GetNodes().size() == nodes, "CVyXMLDocument::Parse");
             delete ours;
         }},
        {"pugixml (parse_default)", newPugi,
         [&] { pugiParsed = pugi->load_buffer(text.data(), text.size(), pugi::parse_default); }, checkPugi},
        // Keeps whitespace-only text nodes as ours does: the same tree.
        {"pugixml (parse_default|ws_pcdata)", newPugi,
         [&] {
             pugiParsed = pugi->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
         },
         checkPugi},
    };
    Race(parse);

    // Both trees hold the values as they stand (ours never decodes while parsing), so both
    // writers copy them unchanged and must write the input back.
    CVyXMLDocument writeOurs;
    writeOurs.Parse(text);
    pugi::xml_document writePugi;
    writePugi.load_buffer(text.data(), text.size(), pugi::parse_ws_pcdata | pugi::parse_declaration);
    StringWriter sink;
    const std::string expected = kDeclaration + AsPugixmlWrites(element);
    std::vector<Contender> write = {
        {"CVyXMLData::BuildText", nothing, [&] { oursParsed = writeOurs.GetRoot()->BuildText(); },
         [&] {
             Check(VySucceeded(oursParsed) && writeOurs.GetRoot()->GetText() == text, "CVyXMLData::BuildText");
             writeOurs.GetRoot()->ClearText();
         }},
        {"pugixml save (format_raw|no_escapes)", [&] { sink.text.clear(); },
         [&] { writePugi.save(sink, "", pugi::format_raw | pugi::format_no_escapes); },
         [&] { Check(sink.text == expected, "pugixml save"); }},
    };
    Race(write);
    if (g_failures > 0) {
        std::fprintf(stderr, "%d checks of the timed runs failed\n", g_failures);
        return 1;
    }

    std::printf("parse\n");
    for (const Contender& c : parse) Row(c.name, text.size(), c.best);
    std::printf("  ratio ours/pugixml time: %.2f (default), %.2f (ws_pcdata); goal <= 2\n",
                parse[0].best / parse[1].best, parse[0].best / parse[2].best);
    std::printf("write\n");
    for (const Contender& c : write) Row(c.name, text.size(), c.best);
    std::printf("  ratio ours/pugixml time: %.2f\n", write[0].best / write[1].best);
    return 0;
}
