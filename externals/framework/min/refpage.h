// The class's XML reference page, written beside the bundle's folder when
// it is missing or older than the bundle, from the dummy's declarations.
#pragma once

#include "min/object_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::min {

// The texts a class declares for its page.
struct class_texts {
    std::string description;
    std::string tags; // separated by commas
    std::string author;
    std::string related; // separated by commas
};

template <typename T> class_texts class_texts_of()
{
    class_texts t;
    if constexpr (requires { T::class_description; })
        t.description = T::class_description;
    if constexpr (requires { T::class_tags; })
        t.tags = T::class_tags;
    t.author = "Orvane";
    if constexpr (requires { T::class_author; })
        t.author = T::class_author;
    if constexpr (requires { T::class_related; })
        t.related = T::class_related;
    return t;
}

namespace str {
// Pieces up to each delimiter, empty ones included, none after a final one.
std::vector<std::string> split(const std::string &text, char delimiter);
// Each piece followed by the delimiter, then spaces trimmed off both ends.
std::string join(const std::vector<std::string> &pieces, char delimiter);
} // namespace str

// A file or folder found along the search list (or made, for a folder).
class path {
public:
    enum class filetype { any, folder, external, patcher, audio };
    path(const std::string &name, filetype kind, bool create);

    static std::vector<uint32_t> typelist(filetype kind);
    // The date of the file, or of the folder; for a bundle the newer of its
    // folder and its executable, which a rebuild changes alone.
    uint64_t date_modified() const;
    short id() const noexcept { return m_path; }
    const char *name() const noexcept { return m_filename; }
    bool is_folder() const noexcept { return m_folder; }
    // The absolute file-system path; empty when nothing was located.
    std::string absolute() const;

private:
    short m_path = 0;
    char m_filename[2048] = {};
    uint32_t m_type = 0;
    bool m_folder = false;
    filetype m_kind;
};

// The description marked up: #message, @attribute, [object], and a lone
// "&" escaped.
std::string doc_format(const std::string &text);
// The first sentence of a formatted text, at most 255 bytes of whole
// characters.
std::string doc_digest(const std::string &formatted);

void doc_update(object_base &instance, const flags &f, const class_texts &texts, const std::string &classname,
                const std::string &cppname);
void doc_generate(object_base &instance, const flags &f, const class_texts &texts, const std::string &page,
                  const std::string &classname, const std::string &cppname);

} // namespace orv::min
