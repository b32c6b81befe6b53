// Writes a manual page from what an executable prints for --help and --version, so that the
// page cannot say anything else than the help. The help follows one shape:
//
//   usage: NAME ARGS...            the synopsis (indented lines below it continue it)
//   First paragraph.               the description; its first sentence is the NAME line
//
//   Header:                        a section, e.g. "Options:" becomes OPTIONS
//     TERM  text                   an item; deeper indented lines continue its text, and a
//         text                     TERM alone on its line takes the deeper lines below it
//   Other lines                    paragraphs
//
// usage: help-to-man EXECUTABLE SECTION DATE OUTPUT [--see-also PAGE]... [--include FILE]...
//                    [--examples README]
//
// With --examples, the command lines of NAME in the README's shell blocks become the page's
// EXAMPLES, so that the page shows what the README shows.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string run(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    return ::pclose(pipe) == 0 ? text : std::string();
}

std::string quoted(const std::string& word) {
    std::string q = "'";
    for (const char c : word) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::size_t indentOf(const std::string& line) {
    const std::size_t i = line.find_first_not_of(' ');
    return i == std::string::npos ? line.size() : i;
}

std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool isBlank(const std::string& line) {
    return trim(line).empty();
}

// "Options:" and the like: a heading at the left edge that ends in a colon.
bool isHeader(const std::string& line) {
    return !line.empty() && line[0] != ' ' && line.back() == ':';
}

// Plain text for roff: backslashes and minus signs escaped, no control line by accident.
std::string escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// Letters, digits, '-' and '_', and a dot between two of them (OUT.png), not "...".
bool isWordChar(std::string_view text, std::size_t i) {
    const auto alnum = [&](std::size_t k) {
        return k < text.size() && std::isalnum(static_cast<unsigned char>(text[k])) != 0;
    };
    const char c = text[i];
    return alnum(i) || c == '-' || c == '_' || (c == '.' && i > 0 && alnum(i - 1) && alnum(i + 1));
}

// A placeholder such as FILE, DEVICE, MS or OUT.png: capitals up to the first dot.
bool isPlaceholder(std::string_view word) {
    const std::string_view head = word.substr(0, word.find('.'));
    if (head.empty()) {
        return false;
    }
    for (const char c : head) {
        if (std::isupper(static_cast<unsigned char>(c)) == 0 &&
            std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return std::isupper(static_cast<unsigned char>(head[0])) != 0;
}

// A synopsis or an item's term: options and the leading command word in bold, placeholders in
// italics, the rest plain.
std::string formatTerm(std::string_view term) {
    std::string out;
    bool first = true;
    std::size_t i = 0;
    while (i < term.size()) {
        if (!isWordChar(term, i)) {
            out += escape(term.substr(i, 1));
            first = first && term[i] == ' ';
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < term.size() && isWordChar(term, end)) {
            ++end;
        }
        const std::string_view word = term.substr(i, end - i);
        if (word[0] == '-' || (first && std::islower(static_cast<unsigned char>(word[0])))) {
            out += "\\fB" + escape(word) + "\\fR";
        } else if (isPlaceholder(word)) {
            out += "\\fI" + escape(word) + "\\fR";
        } else {
            out += escape(word);
        }
        first = false;
        i = end;
    }
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Text up to the end of the first sentence, without its full stop.
std::string firstSentence(const std::string& text) {
    const std::size_t end = text.find(". ");
    std::string s = end == std::string::npos ? text : text.substr(0, end);
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    return s;
}

struct Page {
    std::string name;
    std::string synopsis;
    std::string description;
    std::string body; // roff of the sections after the description
};

bool parse(const std::vector<std::string>& lines, Page& page, std::string& error) {
    constexpr std::string_view kUsage = "usage: ";
    if (lines.empty() || lines[0].rfind(kUsage, 0) != 0) {
        error = "the help does not start with \"usage: \"";
        return false;
    }
    std::size_t i = 0;
    std::string usage = lines[i++].substr(kUsage.size());
    while (i < lines.size() && !lines[i].empty() && lines[i][0] == ' ') {
        usage += ' ' + trim(lines[i++]);
    }
    const std::size_t space = usage.find(' ');
    page.name = usage.substr(0, space);
    page.synopsis = space == std::string::npos ? std::string() : trim(usage.substr(space));

    while (i < lines.size() && !isBlank(lines[i]) && !isHeader(lines[i])) {
        if (!page.description.empty()) {
            page.description += ' ';
        }
        page.description += trim(lines[i++]);
    }
    if (page.description.empty()) {
        error = "the help has no description below its usage line";
        return false;
    }

    std::ostringstream body;
    std::size_t itemIndent = 0;
    bool inItem = false;
    bool needParagraph = false;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (isBlank(line)) {
            inItem = false;
            needParagraph = true;
            continue;
        }
        if (isHeader(line)) {
            body << ".SH " << escape(upper(line.substr(0, line.size() - 1))) << '\n';
            itemIndent = 0;
            inItem = false;
            needParagraph = false;
            continue;
        }
        const std::size_t indent = indentOf(line);
        if (indent == 0) {
            body << (inItem || needParagraph ? ".PP\n" : "") << escape(line) << '\n';
            inItem = false;
            needParagraph = false;
            continue;
        }
        if (inItem && indent > itemIndent) {
            body << escape(trim(line)) << '\n';
            continue;
        }
        // A new item: its term, then its text after a gap of two spaces, if on the same line.
        itemIndent = indent;
        inItem = true;
        needParagraph = false;
        const std::string rest = line.substr(indent);
        const std::size_t gap = rest.find("  ");
        body << ".TP\n" << formatTerm(rest.substr(0, gap)) << '\n';
        if (gap != std::string::npos) {
            body << escape(trim(rest.substr(gap))) << '\n';
        }
    }
    page.body = body.str();
    return true;
}

// Lines of ```sh blocks that run `name`, in the README's order, each once.
bool readmeExamples(const std::string& path, const std::string& name,
                    std::vector<std::string>& examples) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    bool inShell = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            inShell = !inShell && (line == "```sh" || line == "```bash");
            continue;
        }
        if (inShell && line.rfind(name + ' ', 0) == 0) {
            bool seen = false;
            for (const std::string& e : examples) {
                seen = seen || e == line;
            }
            if (!seen) {
                examples.push_back(line);
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: help-to-man EXECUTABLE SECTION DATE OUTPUT [--see-also PAGE]... "
                     "[--include FILE]... [--examples README]\n";
        return 2;
    }
    const std::string executable = argv[1];
    const std::string section = argv[2];
    const std::string date = argv[3];
    const std::string output = argv[4];
    std::vector<std::string> seeAlso;
    std::vector<std::string> includes;
    std::string readme;
    for (int a = 5; a < argc; a += 2) {
        const std::string_view option = argv[a];
        if ((option != "--see-also" && option != "--include" && option != "--examples") ||
            a + 1 >= argc) {
            std::cerr << "help-to-man: unexpected " << option << '\n';
            return 2;
        }
        if (option == "--examples") {
            readme = argv[a + 1];
        } else {
            (option == "--see-also" ? seeAlso : includes).push_back(argv[a + 1]);
        }
    }

    const std::string help = run(quoted(executable) + " --help");
    const std::string version = trim(run(quoted(executable) + " --version").substr(0, 200));
    Page page;
    std::string error;
    if (!parse(splitLines(help), page, error)) {
        std::cerr << "help-to-man: " << executable << ": " << error << '\n';
        return 1;
    }
    const std::string versionLine = version.substr(0, version.find('\n'));
    if (versionLine.rfind(page.name + ' ', 0) != 0) {
        std::cerr << "help-to-man: " << executable << ": --version does not print \"" << page.name
                  << " VERSION\"\n";
        return 1;
    }

    std::ostringstream man;
    man << ".\\\" Made by help-to-man from " << page.name << " --help; edit the help, not this.\n"
        << ".TH " << escape(upper(page.name)) << ' ' << section << " \"" << date << "\" \""
        << escape(versionLine) << "\" \"User Commands\"\n"
        << ".SH NAME\n"
        << escape(page.name) << " \\- " << escape(firstSentence(page.description))
        << '\n'
        // Left-aligned and unhyphenated, as options must be read exactly.
        << ".SH SYNOPSIS\n.ad l\n.nh\n"
        << "\\fB" << escape(page.name) << "\\fR " << formatTerm(page.synopsis) << '\n'
        << ".ad\n.hy\n"
        << ".SH DESCRIPTION\n"
        << escape(page.description) << '\n'
        << page.body;
    for (const std::string& path : includes) {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "help-to-man: cannot read " << path << '\n';
            return 1;
        }
        man << in.rdbuf();
    }
    if (!readme.empty()) {
        std::vector<std::string> examples;
        if (!readmeExamples(readme, page.name, examples)) {
            std::cerr << "help-to-man: cannot read " << readme << '\n';
            return 1;
        }
        if (!examples.empty()) {
            man << ".SH EXAMPLES\n.EX\n";
            for (const std::string& e : examples) {
                man << escape(e) << '\n';
            }
            man << ".EE\n";
        }
    }
    if (!seeAlso.empty()) {
        man << ".SH SEE ALSO\n";
        for (std::size_t k = 0; k < seeAlso.size(); ++k) {
            man << "\\fB" << escape(seeAlso[k]) << "\\fR(1)" << (k + 1 < seeAlso.size() ? "," : "")
                << '\n';
        }
    }

    std::ofstream out(output, std::ios::binary);
    out << man.str();
    out.close();
    if (!out) {
        std::cerr << "help-to-man: cannot write " << output << '\n';
        return 1;
    }
    return 0;
}
