// Parses and writes a generated settings-style document of about 1 MB with CVyXMLDocument
// and, for comparison, with pugixml; prints MB/s of each and the ratio ours/pugixml.
// The document uses only what both read alike (no "<--" comments, which pugixml rejects).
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

std::string GenerateDocument() {
    std::string text = "<?xml version=\"1.0\"?>\n<SNOMMS_DEFAULT>\n\t<languagetag>de</languagetag>\n";
    text += "\t<SNOM_PHONE_PROFILE_HANDLER datatype=\"69\">\n";
    for (int i = 0; text.size() < kTargetBytes; ++i) text += Record(i);
    text += "\t</SNOM_PHONE_PROFILE_HANDLER>\n</SNOMMS_DEFAULT>\n";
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

}  // namespace

int main() {
    const std::string text = GenerateDocument();
    std::printf("document: %zu bytes, best of %d runs\n", text.size(), kRepetitions);

    // Our parser, checked once: it must read the whole document and write it back unchanged.
    {
        CVyXMLDocument check;
        if (VyFailed(check.Parse(text)) || VyFailed(check.GetRoot()->BuildText()) ||
            check.GetRoot()->GetText() != text) {
            std::fprintf(stderr, "CVyXMLDocument did not round-trip the document\n");
            return 1;
        }
        std::printf("nodes: %zu\n", check.GetNodes().size());
    }

    auto nothing = [] {};
    CVyXMLDocument* ours = nullptr;
    pugi::xml_document* pugi = nullptr;
    auto newPugi = [&] { pugi = new pugi::xml_document; };
    auto deletePugi = [&] { delete pugi; };
    std::vector<Contender> parse = {
        {"CVyXMLDocument::Parse", [&] { ours = new CVyXMLDocument; }, [&] { ours->Parse(text); },
         [&] { delete ours; }},
        {"pugixml (parse_default)", newPugi,
         [&] { pugi->load_buffer(text.data(), text.size(), pugi::parse_default); }, deletePugi},
        // Keeps whitespace-only text nodes as ours does: the same tree.
        {"pugixml (parse_default|ws_pcdata)", newPugi,
         [&] { pugi->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata); },
         deletePugi},
    };
    Race(parse);

    CVyXMLDocument writeOurs;
    writeOurs.Parse(text);
    pugi::xml_document writePugi;
    writePugi.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    StringWriter sink;
    std::vector<Contender> write = {
        {"CVyXMLData::BuildText", nothing, [&] { writeOurs.GetRoot()->BuildText(); },
         [&] { writeOurs.GetRoot()->ClearText(); }},
        {"pugixml save (format_raw)", [&] { sink.text.clear(); },
         [&] { writePugi.save(sink, "", pugi::format_raw); }, nothing},
    };
    Race(write);

    std::printf("parse\n");
    for (const Contender& c : parse) Row(c.name, text.size(), c.best);
    std::printf("  ratio ours/pugixml time: %.2f (default), %.2f (ws_pcdata); goal <= 2\n",
                parse[0].best / parse[1].best, parse[0].best / parse[2].best);
    std::printf("write\n");
    for (const Contender& c : write) Row(c.name, text.size(), c.best);
    std::printf("  ratio ours/pugixml time: %.2f\n", write[0].best / write[1].best);
    return 0;
}
