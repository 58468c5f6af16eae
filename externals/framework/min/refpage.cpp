#include "min/refpage.h"

#include "min/argument.h"
#include "min/attribute.h"
#include "min/message.h"

#include "zov/external.h"
#include "zov/path.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace orv::min {

namespace {

constexpr uint32_t fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

std::string absolute_of(short id, const char *name)
{
    char out[4096] = {};
    if (path_toabsolutesystempath(id, name, out) != 0)
        return {};
    return out;
}

// Drops the last component.
std::string parent_of(const std::string &p)
{
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

uint64_t file_date(short id, const char *name)
{
    uint64_t date = 0;
    if (path_getfilemoddate(name, id, &date) != 0)
        return 0;
    return date;
}

} // namespace

namespace str {

std::vector<std::string> split(const std::string &text, char delimiter)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, delimiter);)
        out.push_back(piece);
    return out;
}

std::string join(const std::vector<std::string> &pieces, char delimiter)
{
    std::string out;
    for (const std::string &p : pieces)
        out += p + delimiter;
    return trim(out);
}

} // namespace str

std::vector<uint32_t> path::typelist(filetype kind)
{
    switch (kind) {
    case filetype::folder: return {fourcc("fold")};
    case filetype::external:
    case filetype::patcher: {
        uint32_t types[TYPELIST_MAXTYPES] = {};
        short count = 0;
        typelist_make(types, kind == filetype::external ? TYPELIST_EXTERNS : TYPELIST_ZOVFILES, &count);
        return std::vector<uint32_t>(types, types + count);
    }
    case filetype::audio:
        return {fourcc("WAVE"), fourcc("AIFF"), fourcc("FLAC"), fourcc("Mp3 "), fourcc("M4a "), fourcc("CAF ")};
    default: return {};
    }
}

path::path(const std::string &name, filetype kind, bool create) : m_kind(kind)
{
    // The name field ends with its terminator: 2,047 bytes of text at most.
    const size_t n = std::min(name.size(), sizeof(m_filename) - 1);
    std::memcpy(m_filename, name.data(), n);
    m_filename[n] = '\0';
    const std::vector<uint32_t> types = typelist(kind);
    if (kind == filetype::folder)
        m_folder = true;
    if (locatefile_extended(m_filename, &m_path, &m_type, types.empty() ? nullptr : types.data(),
                            static_cast<short>(types.size())) == 0) {
        if (m_type == fourcc("fold"))
            m_folder = true;
        if (m_folder) {
            short own = 0;
            if (path_getpath(m_path, m_filename, &own) == 0)
                m_path = own;
        }
        return;
    }
    m_path = 0;
    if (!create) {
        error("file not found");
        return;
    }
    if (kind != filetype::folder) {
        error("can only create folders, not files");
        return;
    }
    char conformed[4096] = {};
    path_nameconform(name.c_str(), conformed, 0, 1);
    const std::string full = conformed;
    const auto slash = full.find_last_of('/');
    if (slash == std::string::npos) {
        error("no folder name provided");
        return;
    }
    short parent = 0, made = 0;
    char leaf[4096] = {};
    if (path_frompathname(full.substr(0, slash).c_str(), &parent, leaf) != 0 ||
        path_createfolder(parent, full.substr(slash + 1).c_str(), &made) != 0) {
        error("error trying to create folder");
        return;
    }
    m_path = made;
    m_filename[0] = '\0';
}

uint64_t path::date_modified() const
{
    uint64_t date = 0;
    bool failed;
    if (m_folder && !m_filename[0]) {
        failed = path_getmoddate(m_path, &date) != 0;
    } else {
        date = file_date(m_path, m_filename);
        failed = date == 0;
        if (m_kind == filetype::external) {
            // A bundle's executable, BUNDLE.zvo/Contents/Linux/BUNDLE.so.
            std::string stem = m_filename;
            if (const auto dot = stem.rfind(".zvo"); dot != std::string::npos)
                stem = stem.substr(0, dot);
            const std::string exe = absolute() + "/Contents/Linux/" + stem + ".so";
            short id = 0;
            char leaf[4096] = {};
            if (path_frompathname(exe.c_str(), &id, leaf) == 0)
                date = std::max(date, file_date(id, leaf));
        }
    }
    if (failed || date == 0)
        error("failed to get date modified");
    return date;
}

std::string path::absolute() const
{
    if (!m_path)
        return {};
    return absolute_of(m_path, m_filename);
}

std::string doc_format(const std::string &text)
{
    std::vector<std::string> pieces = str::split(text, ' ');
    for (std::string &p : pieces) {
        if (!p.empty() && p[0] == '#')
            p = "<m>" + p.substr(1) + "</m>";
        else if (!p.empty() && p[0] == '@')
            p = "<at>" + p.substr(1) + "</at>";
        else if (p.size() >= 2 && p.front() == '[' && p.back() == ']')
            p = "<o>" + p.substr(1, p.size() - 2) + "</o>";
        else if (p == "&")
            p = "&amp;";
    }
    return str::join(pieces, ' ');
}

std::string doc_digest(const std::string &formatted)
{
    std::string d = formatted.size() >= 256 ? formatted.substr(0, 255) : formatted;
    // Never half a character: back over continuation bytes to a lead byte,
    // dropping it too when its sequence does not fit.
    if (formatted.size() >= 256) {
        size_t end = d.size();
        size_t lead = end;
        while (lead > 0 && (static_cast<unsigned char>(d[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const auto b = static_cast<unsigned char>(d[lead - 1]);
            const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (end - (lead - 1) < need)
                d.resize(lead - 1);
        }
    }
    if (const auto stop = d.find(". "); stop != std::string::npos)
        return d.substr(0, stop);
    if (const auto stop = d.find('.'); stop != std::string::npos)
        return d.substr(0, stop);
    return d;
}

void doc_generate(object_base &instance, const flags &f, const class_texts &texts, const std::string &page,
                  const std::string &classname, const std::string &)
{
    if (f.documentation == 1)
        return;
    std::cout << "Updating Reference Page for class " << classname << std::endl;
    std::ofstream out(page, std::ios::trunc);
    if (!out)
        error("failed to open file stream for refpage");
    auto line = [&out](const std::string &text, int blanks = 0) {
        out << text << "\n";
        for (int i = 0; i < blanks; ++i)
            out << "\n";
        out.flush();
    };
    auto item = [&line](const std::string &open, const std::string &description, const std::string &close) {
        const std::string formatted = doc_format(description);
        line("\t\t" + open);
        line("\t\t\t<digest>" + doc_digest(formatted) + "</digest>");
        line("\t\t\t<description>" + formatted + "</description>");
        line("\t\t" + close, 1);
    };
    const std::vector<std::string> tags = str::split(texts.tags, ',');
    std::string category;
    for (size_t i = 0; i < tags.size(); ++i)
        category += (i ? ", " : "") + tags[i];
    const std::string description = doc_format(texts.description);

    line("<?xml version='1.0' encoding='utf-8' standalone='yes'?>", 2);
    line("<!-- DO NOT EDIT THIS FILE ... YOU WILL LOSE YOUR WORK -->", 2);
    line("<orvobject name='" + classname + "' category='" + category + "'>", 1);
    line("\t<digest>" + doc_digest(description) + "</digest>");
    line("\t<description>" + description + "</description>", 2);
    line("\t<!--METADATA-->", 1);
    line("\t<metadatalist>");
    line("\t\t<metadata name='author'>" + doc_format(texts.author) + "</metadata>");
    for (const std::string &tag : tags)
        line("\t\t<metadata name='tag'>" + trim(tag) + "</metadata>");
    line("\t</metadatalist>", 2);
    line("\t<!--ARGUMENTS-->", 1);
    line("\t<objarglist>", 1);
    for (const argument_base *a : instance.arguments()) {
        std::string open = "<objarg name='" + std::string(a->name()->s_name) + "'" +
                           (a->required() ? " optional='0'" : " optional='1'");
        if (const std::string type = a->type(); !type.empty())
            open += " type='" + type + "'";
        item(open + ">", a->description_string(), "</objarg>");
    }
    line("\t</objarglist>", 2);
    line("\t<!--MESSAGES-->", 1);
    line("\t<methodlist>", 1);
    for (const auto &[name, m] : instance.messages()) {
        if (m->type() == ATOM_PRIVATE)
            continue;
        item("<method name='" + name + "'>", m->description_string(), "</method>");
    }
    line("\t</methodlist>", 2);
    line("\t<!--ATTRIBUTES-->", 1);
    line("\t<attributelist>", 1);
    const std::map<std::string, attribute_base *> sorted(instance.attributes().begin(), instance.attributes().end());
    for (const auto &[name, a] : sorted) {
        if (a->visibility() == 1)
            continue;
        item("<attribute name='" + name + "' get='1' set='" + (a->readonly() ? "0" : "1") + "' type='" +
                 a->type()->s_name + "' size='1' >",
             a->description_string(), "</attribute>");
    }
    line("\t</attributelist>", 2);
    line("\t<!--RELATED-->", 1);
    line("\t<seealsolist>");
    for (const std::string &related : str::split(texts.related, ','))
        line("\t\t<seealso name='" + trim(related) + "' />");
    line("\t</seealsolist>", 2);
    line("</orvobject>");
}

void doc_update(object_base &instance, const flags &f, const class_texts &texts, const std::string &classname,
                const std::string &cppname)
{
    try {
        const path external(classname, path::filetype::external, false);
        // Not located: no folder and no page to decide about.
        if (!external.id())
            return;
        const uint64_t t1 = external.date_modified();
        const std::string docs = parent_of(parent_of(external.absolute())) + "/docs";
        const path folder(docs, path::filetype::folder, true);
        const std::string page = absolute_of(folder.id(), "") + "/" + classname + ".zovref.xml";
        const path located(page, path::filetype::any, false);
        uint64_t t2 = 0;
        if (located.id()) {
            try {
                t2 = located.date_modified();
            } catch (const std::runtime_error &) {
                t2 = 0;
            }
        }
        if (!located.id() || t2 < t1)
            doc_generate(instance, f, texts, page, classname, cppname);
    } catch (const std::exception &e) {
        std::cerr << "DOC UPDATE ERROR: " << e.what() << std::endl;
    }
}

} // namespace orv::min
