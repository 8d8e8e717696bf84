// pocompile: turns the game's message catalogues (po/*.po, UTF-8) into code page 437 tables
// compiled into the game, and refuses a catalogue the game could not show whole.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "tool_usage.h"

namespace {

constexpr const char* kUsage =
    "usage: pocompile OUTPUT.cpp CATALOGUE.po... -- SOURCE...\n"
    "Writes the code page 437 tables of the catalogues (one language each, named after the\n"
    "file) into OUTPUT.cpp. Fails, naming the entry, when a text has a character that code\n"
    "page 437 lacks, is left untranslated or fuzzy, changes the placeholders of its original, or "
    "is\n"
    "wider than its original where it is marked same-width; and when a Say(\"...\") or\n"
    "SayId(\"...\") of the SOURCE files has no entry in a catalogue.\n";

// One catalogue entry; line is where its msgctxt or msgid began, and the two flags come from the
// "#," line read before that.
struct Entry {
    std::string context;   // msgctxt, UTF-8
    std::string original;  // msgid, UTF-8
    std::string text;      // msgstr, UTF-8
    bool sameWidth = false;
    bool fuzzy = false;  // a translation tool's guess, not yet checked by a translator
    int line = 0;
};

struct Catalogue {
    std::string path;
    std::string language;
    std::vector<Entry> entries;
};

// Fail counts each problem instead of stopping, so every bad entry and source is reported before
// main refuses to write the output.
int g_errors = 0;

void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    ++g_errors;
}

// The text of a quoted po string, its escapes resolved; false when it is not one.
bool Unquote(const std::string& s, std::string& out) {
    const size_t open = s.find('"');
    const size_t close = s.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    for (size_t i = open + 1; i < close; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        const char e = ++i < close ? s[i] : '\\';
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    return true;
}

Catalogue ReadCatalogue(const std::string& path) {
    Catalogue c;
    c.path = path;
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // The language is the file name up to its first dot: po/de.po gives "de".
    c.language = name.substr(0, name.find('.'));
    std::ifstream in(path);
    if (!in) {
        Fail(path, "cannot be read");
        return c;
    }
    Entry entry;
    std::string* field = nullptr;
    bool same_width = false;
    bool fuzzy = false;
    auto finish = [&] {
        // An entry with an empty msgid, such as the catalogue's header, is dropped.
        if (!entry.original.empty()) c.entries.push_back(entry);
        entry = Entry{};
        field = nullptr;
    };
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        // The flags are held until the next entry starts and then given to that entry.
        if (line.rfind("#,", 0) == 0) {
            same_width = line.find("same-width") != std::string::npos;
            fuzzy = line.find("fuzzy") != std::string::npos;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::string* next = nullptr;
        bool starts = false;
        if (line.rfind("msgctxt ", 0) == 0) {
            starts = true;
            next = &entry.context;
        } else if (line.rfind("msgid ", 0) == 0) {
            // A msgid starts a new entry unless it follows the msgctxt of the same entry.
            starts = field != &entry.context;
            next = &entry.original;
        } else if (line.rfind("msgstr ", 0) == 0) {
            next = &entry.text;
        } else if (line[0] == '"' && field != nullptr) {
            next = field;
        } else {
            Fail(where, "not a line of a catalogue");
            continue;
        }
        if (starts) {
            finish();
            entry.line = number;
            entry.sameWidth = same_width;
            entry.fuzzy = fuzzy;
            // Cleared so that the flags of one entry do not carry on to the entries after it.
            same_width = false;
            fuzzy = false;
        }
        field = next;
        if (!Unquote(line, *field)) Fail(where, "a string without its quotes");
    }
    // The last entry has no following keyword to close it.
    finish();
    return c;
}

// The entry's name in messages: its context, or its original.
std::string Name(const Catalogue& c, const Entry& e) {
    return c.path + ":" + std::to_string(e.line) + ": \"" +
           (e.context.empty() ? e.original : e.context) + "\"";
}

// The code page 437 bytes of a UTF-8 text; a character without a byte is named.
bool ToCp437(const std::string& utf8, std::string& out, std::string& missing) {
    // A character code page 437 lacks comes out as '?'. Comparing the round trip with the original
    // tells a real '?' from a missing character.
    out = Cp437_FromUtf8(utf8);
    // '?' stands for a missing character: compare with the '?' really written.
    const std::string back = Cp437_ToUtf8(out);
    if (back == utf8) return true;
    // Only when the whole text differs is it walked one UTF-8 character at a time, its length
    // taken from the lead byte (0xC3 gives 2, 0xE2 gives 3), to name the first character that does
    // not survive.
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string one = utf8.substr(i, length);
        if (Cp437_ToUtf8(Cp437_FromUtf8(one)) != one) {
            missing = one;
            return false;
        }
        i += length;
    }
    return true;
}

// Each {...} span, braces included. It is a set, so order and repeats do not matter: "{a} {b}" and
// "{b} {a}" have the same placeholders. An unclosed brace ends the scan.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> names;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        names.insert(text.substr(open, close - open + 1));
    }
    return names;
}

// A C++ string literal of code page 437 bytes (octal escapes cannot run into what follows).
std::string Literal(const std::string& bytes) {
    // Octal escapes always take three digits, so a digit that follows cannot join them. '?' is
    // written as \077, which also keeps two question marks from forming a trigraph under older C++
    // standards.
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += ch;
        } else if (b < 0x20 || b >= 0x7F || b == '?') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", b);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// The C string literal that starts at `at` (just after its opening quote), as bytes.
std::string SourceLiteral(const std::string& s, size_t at) {
    std::string out;
    for (size_t i = at; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 'x') {
            int value = 0;
            while (i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                value = value * 16 + std::stoi(std::string(1, s[++i]), nullptr, 16);
            }
            out += static_cast<char>(value);
        } else {
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
    }
    return out;
}

// Every Say("...") and SayId("...") of the sources has an entry in every catalogue.
void CheckSources(const std::vector<std::string>& sources, const std::vector<Catalogue>& catalogues,
                  const std::vector<std::map<std::string, bool>>& keys) {
    for (const std::string& path : sources) {
        std::ifstream in(path);
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string s = whole.str();
        for (const std::string call : {"Say(", "SayId("}) {
            // The character before the match must not continue a name, so MySay( is skipped.
            // "Say(" cannot match inside SayId( because an 'I' follows "Say".
            for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
                const char before = at > 0 ? s[at - 1] : ' ';
                if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_') {
                    continue;
                }
                const size_t open = at + call.size();
                if (s.compare(open, 6, "const ") == 0) continue;  // the function itself
                if (open >= s.size() || s[open] != '"') {
                    Fail(path, call + "...) takes a literal text, which the build can check");
                    continue;
                }
                const std::string literal = SourceLiteral(s, open + 1);
                // The keys match those main builds. A Say text is looked up as the original of an
                // entry without a context, and a SayId text as a context.
                const std::string key = (call == "SayId(" ? "ctx:" : "text:") + literal;
                for (size_t c = 0; c < catalogues.size(); ++c) {
                    if (keys[c].count(key) == 0) {
                        // The literal holds code page 437 bytes, as in "\x85", so it is turned
                        // back into UTF-8 for the message.
                        Fail(path, call + "\"" + Cp437_ToUtf8(literal) + "\") has no entry in " +
                                       catalogues[c].path);
                    }
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (Tool_AskedForHelp(argc, argv)) return Tool_Usage(kUsage, true);
    // The output and at least one more argument are needed.
    if (argc < 3) return Tool_Usage(kUsage, false);
    const std::string output = argv[1];
    std::vector<Catalogue> catalogues;
    std::vector<std::string> sources;
    bool in_sources = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            in_sources = true;
        } else if (in_sources) {
            sources.push_back(arg);
        } else {
            // Each catalogue is read while the arguments are walked; a catalogue that cannot be
            // read still gets an empty table.
            catalogues.push_back(ReadCatalogue(arg));
        }
    }

    std::ostringstream out;
    out << "// The game's texts in every language but Italian, made by pocompile from po/: do not "
           "edit.\n#include \"texts.h\"\n\nnamespace {\n";
    // keys[c] has one key per entry of catalogue c: "ctx:" plus the context when there is one, and
    // then either "text:" plus the original or the context, a colon and the original. The context
    // "menu" with msgid "Esci" gives "ctx:menu" and "menu:Esci".
    std::vector<std::map<std::string, bool>> keys(catalogues.size());
    for (size_t c = 0; c < catalogues.size(); ++c) {
        const Catalogue& cat = catalogues[c];
        out << "constexpr CatalogueEntry k_" << cat.language << "[] = {\n";
        for (const Entry& e : cat.entries) {
            std::string context, original, text, missing;
            // Each check only records its failure, so one entry can report several and generation
            // goes on.
            if (e.text.empty()) Fail(Name(cat, e), "is not translated");
            if (e.fuzzy) Fail(Name(cat, e), "is marked fuzzy: a translator has not checked it");
            // The || stops at the first field that fails, so only that field's character is named.
            if (!ToCp437(e.context, context, missing) || !ToCp437(e.original, original, missing) ||
                !ToCp437(e.text, text, missing)) {
                Fail(Name(cat, e), "has the character " + missing + ", which code page 437 lacks");
            }
            if (Placeholders(e.original) != Placeholders(e.text)) {
                Fail(Name(cat, e), "does not have the placeholders of its original");
            }
            if (e.sameWidth) {
                // Sizes are code page 437 bytes, one column each: a 12-byte text against a 10-byte
                // original fails.
                if (text.size() > original.size()) {
                    Fail(Name(cat, e), "is wider than its original (" +
                                           std::to_string(text.size()) + " columns, not " +
                                           std::to_string(original.size()) + ")");
                }
                // A shorter same-width text is padded with spaces to the original's width, 8 bytes
                // becoming 10.
                text.resize(std::max(text.size(), original.size()), ' ');
            }
            if (!context.empty()) keys[c]["ctx:" + context] = true;
            keys[c][(context.empty() ? "text:" : context + ":") + original] = true;
            out << "    {" << Literal(context) << ", " << Literal(original) << ", " << Literal(text)
                << "},\n";
        }
        out << "};\n";
    }
    out << "}  // namespace\n\nconst CatalogueLanguage kCatalogueLanguages[] = {\n"
           "    {\"it\", nullptr, 0},\n";
    for (const Catalogue& cat : catalogues) {
        out << "    {\"" << cat.language << "\", k_" << cat.language << ", std::size(k_"
            << cat.language << ")},\n";
    }
    out << "};\nconst size_t kCatalogueLanguageCount = std::size(kCatalogueLanguages);\n";
    // The sources are checked only after every catalogue has filled its keys.
    CheckSources(sources, catalogues, keys);
    // On any error nothing is written, and an existing output file stays as it was.
    if (g_errors > 0) return 1;

    std::ofstream file(output);
    file << out.str();
    // This is nonzero when the file could not be opened or written.
    return file ? 0 : 1;
}
