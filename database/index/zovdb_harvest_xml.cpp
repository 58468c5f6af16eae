/*
 * Harvests an XML documentation page into the index. zovdb_harvest_xml leads: it holds the
 * database, parses the file into a tree and gives up on a private page, then fetches the title,
 * rank, descriptions, searchable text, references and tags. Which elements are looked at depends
 * on the page's kind, through the table behind roots_of. harvest_root must run before
 * describe_objects, which uses the names and tags it collects to update the rows of the documented
 * object and its aliases. Texts are handed around as sysmem copies that the leading function frees
 * or passes on.
 */
#include "database/index/zovdb_harvest_xml.h"

#include "database/index/remove_html.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_harvest_json.h"
#include "database/index/zovdb_things.h"
#include "core/object/messages/dispatch.h"
#include "zov/charset.h"
#include "zov/dictionary.h"
#include "zov/fileformat.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

// The documentation bridge's HTML of a reference page, when the bridge is
// built in: a dictionary with an "html" text, or null.
extern "C" t_dictionary *unibrowser_communicator_dohtmlforxmldoc(const char *filename) __attribute__((weak));

namespace {

// What differs between the kinds of page: the root element, the element whose text is the short
// description, and whether the root's rankfactor and package attributes are read. A kind without
// an entry here isn't harvested.
struct kind_roots {
    const char *kind, *root, *shortdesc;
    bool rank, package;
};

constexpr kind_roots k_roots[] = {
    {"reffile", "orvobject", "digest", false, false},
    {"tutorial", "chapter", "header", true, false},
    {"vignette", "vignette", "header1", true, true},
};

struct list_pair {
    const char *list, *item;
};

// wvwrapper stands here twice because it holds two sorts of item; the list is then walked once for
// each sort.
constexpr list_pair k_reffile_lists[] = {
    {"methodlist", "method"}, {"attributelist", "attribute"}, {"wvwrapper", "wvwrappermethod"},
    {"wvwrapper", "wvwrapperattr"}};
constexpr list_pair k_vignette_lists[] = {{"jsproperty_list", "jsproperty"}, {"jsmethod_list", "jsmethod"}};

// Tested in this order: the phrase before the word it begins with.
constexpr const char *k_product_words[] = {"sonra", "zov for dova", "zov", "vidra", "z4d", "ostra", "tarn"};

constexpr long k_description_limit = 1024;
constexpr uint32_t k_mref = 0x6D526566; // 'mRef'

// The result points into the constant table and isn't freed. Null covers both a null kind and an
// unlisted one, so callers need one test.
const kind_roots *roots_of(t_symbol *kind)
{
    if (kind)
        for (const kind_roots &r : k_roots)
            if (std::strcmp(r.kind, kind->s_name) == 0)
                return &r;
    return nullptr;
}

bool is_reffile(t_symbol *kind)
{
    return kind && std::strcmp(kind->s_name, "reffile") == 0;
}

char *copy_text(const std::string &text)
{
    char *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Calls fn for the direct children, in list order. The list function carries a single untyped
// argument, so fn travels by address; that holds because the calls are made before this function
// returns. A callback can't end the loop early.
void for_children(t_xmltree_node *node, const std::function<void(t_xmltree_node *)> &fn)
{
    if (!node || !node->childnodes)
        return;
    linklist_funall(node->childnodes, fn_cast<method>(+[](void *item, void *arg) -> void * {
                        (*static_cast<const std::function<void(t_xmltree_node *)> *>(arg))(
                            static_cast<t_xmltree_node *>(item));
                        return nullptr;
                    }),
                    const_cast<std::function<void(t_xmltree_node *)> *>(&fn));
}

bool named(const t_xmltree_node *node, const char *name)
{
    return node && node->nodename && std::strcmp(node->nodename->s_name, name) == 0;
}

bool is_text(const t_xmltree_node *node)
{
    return node && node->nodetype == gensym("text");
}

bool is_element(const t_xmltree_node *node)
{
    return node && node->nodetype == gensym("element");
}

// Every element of the name under the node (the node first), depth first.
std::vector<t_xmltree_node *> elements_named(t_xmltree_node *node, const char *name)
{
    std::vector<t_xmltree_node *> out;
    t_linklist *list = nullptr;
    // The helper's list may hold other node types under the name, so the loop keeps elements and
    // drops the rest.
    xmltree_node_getelementsbytagname_helper(node, gensym(name), &list);
    if (!list)
        return out;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        if (auto *e = static_cast<t_xmltree_node *>(linklist_getindex(list, i)); is_element(e))
            out.push_back(e);
    // Callers go on using the nodes in out, so this must release the list and leave its nodes
    // alone.
    linklist_chuck(list);
    return out;
}

t_xmltree_node *first_named(t_xmltree_node *node, const char *name)
{
    std::vector<t_xmltree_node *> all = elements_named(node, name);
    return all.empty() ? nullptr : all.front();
}

// Looks at direct children, where first_named searches the whole subtree. The !found test makes
// the first match win, since the loop runs on to the end.
t_xmltree_node *first_child_named(t_xmltree_node *node, const char *name)
{
    t_xmltree_node *found = nullptr;
    for_children(node, [&](t_xmltree_node *c) {
        if (!found && named(c, name))
            found = c;
    });
    return found;
}

// Lets the document go through the same walkers as its elements, which is how a search starts from
// the very top.
t_xmltree_node *document_node(t_xmltree_document *doc)
{
    return reinterpret_cast<t_xmltree_node *>(doc);
}

t_xmltree_node *root_of(t_xmltree_document *doc, t_symbol *kind)
{
    const kind_roots *r = roots_of(kind);
    return r && doc ? first_named(document_node(doc), r->root) : nullptr;
}

// A missing attribute and an empty one both give "". Callers that must tell them apart ask for the
// attribute node first, as zovdb_xml_getpackage does. The fetched text is a separate buffer, freed
// here after copying.
std::string attribute_text(t_xmltree_node *element, const char *name)
{
    t_xmltree_attribute *a = element ? xmltree_element_getattributenode(element, gensym(name)) : nullptr;
    if (!a)
        return {};
    long size = 0;
    char *text = nullptr;
    xmltree_node_getnodevalasstring(reinterpret_cast<t_xmltree_node *>(a), &size, &text);
    std::string out = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return out;
}

bool blank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The text gathering: bounded, one space between pieces, white-space runs
// as one space, double quotes as single ones.
struct slurp {
    std::string text;
    size_t capacity;

    // One place stays free for the terminator of the buffer the text ends up in: capacity 4 allows
    // three characters.
    bool room() const { return text.size() + 1 < capacity; }
    void add(const char *value)
    {
        // A piece with the template's placeholder anywhere in it is dropped whole, so unfilled
        // pages add no filler to the index.
        if (!value || std::strstr(value, "TEXT_HERE"))
            return;
        const char *p = value;
        while (*p && charset_isspace(static_cast<unsigned char>(*p)))
            ++p;
        // This test comes before the separator is added, so a blank piece between two others
        // leaves no extra space.
        if (!*p)
            return;
        if (!text.empty() && room())
            text += ' ';
        bool run = false;
        for (; *p && room(); ++p) {
            if (blank(*p)) {
                if (!run)
                    text += ' ';
                run = true;
                continue;
            }
            run = false;
            text += *p == '"' ? '\'' : *p;
        }
    }
    void gather(t_xmltree_node *node)
    {
        // Text nodes carry their data in the charnode layout, which makes the type test necessary
        // before the cast. The recursion visits the children after the node, so pieces come out in
        // document order.
        if (is_text(node))
            add(reinterpret_cast<t_xmltree_charnode *>(node)->data);
        for_children(node, [this](t_xmltree_node *c) { gather(c); });
    }
};

std::string gathered(t_xmltree_node *node, size_t capacity)
{
    slurp s{{}, capacity};
    s.gather(node);
    return s.text;
}

std::string trimmed(std::string text)
{
    const char *edge = "\t\n ";
    // For an all-blank text find_first_not_of gives npos and erase clears the string; the second
    // search then finds nothing either, and the 0 case keeps end + 1 from being used.
    text.erase(0, text.find_first_not_of(edge));
    const size_t end = text.find_last_not_of(edge);
    text.erase(end == std::string::npos ? 0 : end + 1);
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

// Null stands for a missing element and for one without text alike, so callers test once.
// Gathering stops at 2,047 bytes; the result is a copy for the caller to free.
char *description_of(t_xmltree_node *element)
{
    if (!element)
        return nullptr;
    const std::string text = trimmed(gathered(element, 2048));
    return text.empty() ? nullptr : copy_text(text);
}

// Appends in the normal form; true when anything was added.
bool append(const std::string &text, char *out, long capacity)
{
    const size_t before = std::strlen(out);
    if (!text.empty())
        zovdb_appendtostring(text.c_str(), out, capacity);
    // Comparing lengths tells whether something really went in: a full buffer takes nothing and
    // gives false even for a non-empty text.
    return std::strlen(out) != before;
}

// Adds the names and texts of the items in the lists that belong to the kind. Tutorials have no
// such lists. The result tells whether the buffer grew, which zovdb_xml_getfulltext turns into its
// return code.
bool xmllists(t_xmltree_node *node, t_symbol *kind, char *out, long capacity)
{
    const kind_roots *r = roots_of(kind);
    if (!r || std::strcmp(r->kind, "tutorial") == 0)
        return false;
    // The root has to be a direct child of node. From the document that is the outermost element;
    // for an item without such a child the recursion below stops here.
    t_xmltree_node *root = first_child_named(node, r->root);
    if (!root)
        return false;
    bool added = false;
    auto pairs = is_reffile(kind) ? std::vector<list_pair>(std::begin(k_reffile_lists), std::end(k_reffile_lists))
                                  : std::vector<list_pair>(std::begin(k_vignette_lists), std::end(k_vignette_lists));
    for (const list_pair &pair : pairs)
        for_children(root, [&](t_xmltree_node *list) {
            if (!named(list, pair.list))
                return;
            for_children(list, [&](t_xmltree_node *item) {
                if (!named(item, pair.item))
                    return;
                // The name is kept in an attribute, so it is fetched on its own and put ahead of
                // the item's text.
                added |= append(attribute_text(item, "name"), out, capacity);
                added |= append(gathered(item, static_cast<size_t>(capacity)), out, capacity);
                added |= xmllists(item, kind, out, capacity);
            });
        });
    return added;
}

bool fulltext_generic(t_xmltree_node *node, t_symbol *kind, char *out, long capacity)
{
    bool added = append(gathered(node, static_cast<size_t>(capacity)), out, capacity);
    added |= xmllists(node, kind, out, capacity);
    return added;
}

// Takes three parts of the root in a fixed order and then the lists, instead of the whole tree, so
// text elsewhere under the root, such as in metadata, stays out. When the buffer runs full, it is
// the lists that lose out first.
bool fulltext_reffile(t_xmltree_document *doc, t_symbol *kind, char *out, long capacity)
{
    bool added = false;
    if (t_xmltree_node *root = first_child_named(document_node(doc), "orvobject"))
        for (const char *part : {"digest", "description", "discussion"})
            if (t_xmltree_node *child = first_child_named(root, part))
                added |= fulltext_generic(child, kind, out, capacity);
    added |= xmllists(document_node(doc), kind, out, capacity);
    return added;
}

// Works byte by byte and keeps the length, so an offset found in the lowered copy also fits the
// original text. zovdb_strippackagetags relies on that.
std::string lower(const char *text, size_t limit)
{
    std::string out(text, std::min(std::strlen(text), limit));
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The rest after n leading bytes and the white space that follows; null
// when nothing remains.
char *rest_after(char *tag, size_t n)
{
    // The result points into tag itself, so it lives as long as the caller's buffer and isn't
    // freed separately.
    char *p = tag + n;
    while (*p && charset_isspace(static_cast<unsigned char>(*p)))
        ++p;
    return *p ? p : nullptr;
}

// count holds the sightings after the first, so a name seen once has 0; references_text adds the
// one back.
struct reference {
    t_symbol *name;
    long count;
    t_symbol *kind;
};

// Larger ranks sort earlier: reffile 3, tutorial 2, vignette 1, other kinds 0.
long kind_rank(t_symbol *kind)
{
    const char *k = kind->s_name;
    return std::strcmp(k, "reffile") == 0 ? 3 : std::strcmp(k, "tutorial") == 0 ? 2 : std::strcmp(k, "vignette") == 0 ? 1 : 0;
}

void count_reference(std::vector<reference> &refs, t_symbol *name, t_symbol *kind)
{
    // Names are compared as symbol pointers, which works because gensym gives equal texts the same
    // symbol. Kind isn't compared: a name met again under another kind raises the count and keeps
    // its first kind.
    for (reference &r : refs)
        if (r.name == name) {
            ++r.count;
            return;
        }
    refs.push_back({name, 0, kind});
}

// Collects the names a page refers to: first the "o" elements, whose text is the name, then
// "seealso" and "link", which carry it in attributes. The names are counted and sorted, with the
// strongest kind first.
std::vector<reference> references_of(t_xmltree_document *doc, const char *filename, t_symbol *kind, size_t capacity)
{
    std::vector<reference> refs;
    t_symbol *reffile = gensym("reffile");
    for (t_xmltree_node *o : elements_named(document_node(doc), "o")) {
        const std::string text = gathered(o, capacity);
        if (text.empty())
            continue;
        t_symbol *name = object_refpage_objname2objname_impl(gensym(text.c_str()), nullptr);
        const size_t n = std::strlen(name->s_name);
        // Keeps a reference page from listing itself: with the file "abc.zovref.xml" the name
        // "abc" is passed over. The length test must come before filename + n, which would
        // otherwise point past the end for a long name.
        if (is_reffile(kind) && std::strstr(filename, name->s_name) && n <= std::strlen(filename) &&
            std::strstr(filename + n, ".zovref.xml"))
            continue;
        count_reference(refs, name, reffile);
    }
    for (const char *element : {"seealso", "link"})
        for (t_xmltree_node *e : elements_named(document_node(doc), element)) {
            t_symbol *name = gensym(attribute_text(e, "name").c_str());
            t_symbol *type = gensym(attribute_text(e, "type").c_str());
            // A reference without a type means an object page, and its name is translated in the
            // same way as for "o", so both spellings count as one entry. Names of other types stay
            // as written.
            if (!type->s_name[0] || type == reffile) {
                type = reffile;
                name = object_refpage_objname2objname_impl(name, nullptr);
            }
            count_reference(refs, name, type);
        }
    // Kind decides first and count second. The sort is stable, so entries equal in both keep the
    // order in which the page first named them.
    std::stable_sort(refs.begin(), refs.end(), [](const reference &a, const reference &b) {
        const long ra = kind_rank(a.kind), rb = kind_rank(b.kind);
        return ra != rb ? ra > rb : a.count > b.count;
    });
    return refs;
}

std::string references_text(const std::vector<reference> &refs)
{
    std::string out;
    for (const reference &r : refs) {
        char entry[1024];
        // A reffile name "abc" seen three times has count 2 and gives "abc:r:3,". The first letter
        // of the kind exists because references_of replaces an empty type with reffile.
        std::snprintf(entry, sizeof entry, "%s:%c:%ld,", r.name->s_name, r.kind->s_name[0], r.count + 1);
        out += entry;
    }
    return out;
}

// Runs one statement on the held database. Values are plain pointers in placeholder order, so
// their strings must outlive the call; a temporary's c_str() in the argument list does, as it
// lasts to the end of the full expression.
struct database_call {
    t_database *db;

    void run(const std::string &sql, std::vector<const char *> values, t_db_result **result = nullptr) const
    {
        db_query_bound(db, result, sql.c_str(), static_cast<long>(values.size()), values.data());
    }
};

// The page's own name and its tag rule (step a of the object descriptions).
std::string page_name(const char *filename, const std::string &rootkind, bool &write_tags)
{
    // With a root kind beginning "tarnobject_", "tarn_gain.zovref.xml" becomes "gain.zovref.xml".
    // For "pexoobject" the "pexo_" prefix goes in the same way, and write_tags turns false, so the
    // rows keep the tags they have. Other names pass unchanged.
    std::string page = filename;
    write_tags = true;
    if (rootkind.rfind("tarnobject_", 0) == 0 && page.rfind("tarn_", 0) == 0) {
        const size_t underscore = page.find('_', 4);
        if (underscore != std::string::npos)
            page = page.substr(underscore + 1);
    } else if (rootkind == "pexoobject" && page.rfind("pexo_", 0) == 0) {
        page = page.substr(page.find('_') + 1);
        write_tags = false;
    }
    return page;
}

// Carries a reference page's description over to the rows of the objects it documents. V is the
// name taken from the file, W the one from the root element, or V if that is empty. The matching
// rows and the search entry are updated first; pages of kind "object" then settle package and
// aliases. If no row matches, nothing else is written.
void describe_objects(const database_call &db, const char *filename, const std::string &rootname,
                      const std::string &rootkind, const char *digest, const char *full, const char *filtertext,
                      const char *tagtext, const char *package, char **out_package)
{
    bool write_tags = true;
    char v[512];
    std::snprintf(v, sizeof v, "%s", page_name(filename, rootkind, write_tags).c_str());
    const uint32_t mref = k_mref;
    fileformat_stripsuffix(v, &mref, 1);
    const std::string V = v;
    const std::string W = rootname.empty() ? V : rootname;
    const bool object = rootkind == "object";
    // An object page also matches placeholder rows of kind 'fakeobject'. That form holds no
    // placeholder, so with_kind adds a value for the other form only; the two must change
    // together.
    const std::string kind_condition = object ? "_kind IN ('object', 'fakeobject')" : "_kind = ?";
    auto with_kind = [&](std::vector<const char *> values) {
        if (!object)
            values.push_back(rootkind.c_str());
        return values;
    };
    const std::string set_desc = write_tags ? "_desc = ?, _tags = ?" : "_desc = ?";
    // The same switch as in set_desc, so the number and order of values fit its placeholders: the
    // digest, then the tags if they are written.
    auto desc_values = [&] {
        return write_tags ? std::vector<const char *>{digest, tagtext} : std::vector<const char *>{digest};
    };
    std::vector<const char *> values = desc_values();
    values.push_back(W.c_str());
    values.push_back(V.c_str());
    t_db_result *rows = nullptr;
    // RETURNING hands back the rows just changed, so one statement both updates and finds them.
    // The first row's id stands for the object in the steps that follow.
    db.run("UPDATE _things SET " + set_desc + " WHERE (_name = ? OR _name = ?) AND " + kind_condition +
               " RETURNING _id, _name, _kind, _package",
           with_kind(values), &rows);
    const char *first = db_result_numrecords(rows) > 0 ? db_result_string(rows, 0, 0) : nullptr;
    const std::string id = first ? first : "";
    // A missing, empty or zero id means that no object was found, and the search table and aliases
    // are left alone.
    if (id.empty() || std::strtoll(id.c_str(), nullptr, 10) == 0) {
        if (rows)
            object_free(rows);
        return;
    }
    if (write_tags)
        db.run("UPDATE _search SET _digest = ?, _tags = ?, _filtertext = ? WHERE docid = ?",
               {digest, tagtext, filtertext, id.c_str()});
    else
        db.run("UPDATE _search SET _digest = ?, _filtertext = ? WHERE docid = ?", {digest, filtertext, id.c_str()});
    if (object) {
        const char *row_kind = db_result_string(rows, 0, 2);
        const char *row_package = db_result_string(rows, 0, 3);
        // A fakeobject row knows its package better than the caller: if the two differ, the row's
        // package is reported back. A text already in *out_package is freed first, as it would
        // otherwise leak.
        if (row_kind && std::strcmp(row_kind, "fakeobject") == 0 && row_package &&
            std::strcmp(row_package, package ? package : "") != 0 && out_package) {
            if (*out_package)
                sysmem_freeptr(*out_package);
            *out_package = copy_text(row_package);
        }
        if (full)
            db.run("UPDATE _search SET _desc = ? WHERE docid = ?", {full, id.c_str()});
        // File name and root name differ, so the row is recorded as an alias of the root name. The
        // values follow the statement: alias, description with or without tags, id.
        if (W != V) {
            std::vector<const char *> alias = {W.c_str()};
            for (const char *x : desc_values())
                alias.push_back(x);
            alias.push_back(id.c_str());
            db.run("UPDATE _things SET _aliasof = ?, " + set_desc + " WHERE _id = ?", alias);
        }
        t_db_result *aliases = nullptr;
        db.run("SELECT DISTINCT _id, _name FROM _things WHERE _aliasof = ? AND " + kind_condition,
               with_kind({V.c_str()}), &aliases);
        for (long i = 0, n = db_result_numrecords(aliases); i < n; ++i) {
            // Copied into a string, which gives the later calls a value to bind and turns a null
            // id into an empty one that the next test skips.
            const std::string alias_id = db_result_string(aliases, i, 0) ? db_result_string(aliases, i, 0) : "";
            const char *alias_name = db_result_string(aliases, i, 1);
            if (alias_id.empty() || std::strtoll(alias_id.c_str(), nullptr, 10) == 0)
                continue;
            // An alias row that bears the root name, whatever its case, becomes an entry in its
            // own right. The empty _status is also what zovdb_enumerate_path selects by.
            if (alias_name && strcasecmp(alias_name, W.c_str()) == 0)
                db.run("UPDATE _things SET _aliasof = NULL, _status = '' WHERE _id = ?", {alias_id.c_str()});
            // Aliases get the page's name as _filename and share its description; the id comes
            // last, to match the WHERE.
            std::vector<const char *> update = {V.c_str()};
            for (const char *x : desc_values())
                update.push_back(x);
            update.push_back(alias_id.c_str());
            db.run("UPDATE _things SET _filename = ?, " + set_desc + " WHERE _id = ?", update);
        }
        if (aliases)
            object_free(aliases);
    }
    if (rows)
        object_free(rows);
}

// Fills rootname and rootkind and gathers tags from two places: the category attribute of a
// reference page's root, and the metadata list of a page of whatever kind is harvested. Each tag
// goes through zovdb_harvest_xml_tag, which cleans it or turns it down.
void harvest_root(t_xmltree_document *doc, const char *filename, t_symbol *kind, const char *package, t_object *tags,
                  std::string &rootname, std::string &rootkind)
{
    t_xmltree_node *root = root_of(doc, kind);
    rootname = attribute_text(root, "name");
    rootkind = attribute_text(root, "kind");
    // After this rootkind isn't empty: a reference page without a kind documents an "object",
    // other pages use the name of their own kind.
    if (rootkind.empty())
        rootkind = is_reffile(kind) ? "object" : kind->s_name;
    if (is_reffile(kind) && root && xmltree_element_getattributenode(root, gensym("category"))) {
        const std::string categories = attribute_text(root, "category");
        size_t start = 0;
        // The <= lets the last piece through: "a, b" gives "a" and " b", then start is one past
        // the size and the loop ends. Blanks and empty pieces are dealt with in
        // zovdb_harvest_xml_tag.
        while (start <= categories.size()) {
            size_t comma = categories.find(',', start);
            if (comma == std::string::npos)
                comma = categories.size();
            // A copy of its own, since cleaning the tag writes into the text.
            std::string piece = categories.substr(start, comma - start);
            zovdb_harvest_xml_tag(piece.data(), rootname.c_str(), rootkind.c_str(), package, tags);
            start = comma + 1;
        }
    }
    t_xmltree_node *list = first_named(document_node(doc), "metadatalist");
    if (!list)
        return;
    for (t_xmltree_node *meta : elements_named(list, "metadata")) {
        std::string object = attribute_text(meta, "object");
        // Metadata that names no object belongs to the page: to the root's name on a reference
        // page, otherwise to the file name without its suffix.
        if (object.empty()) {
            if (is_reffile(kind)) {
                object = rootname;
            } else {
                char stripped[512];
                std::snprintf(stripped, sizeof stripped, "%s", filename);
                const uint32_t mref = k_mref;
                fileformat_stripsuffix(stripped, &mref, 1);
                object = stripped;
            }
        }
        std::string meta_kind = attribute_text(meta, "kind");
        if (meta_kind.empty())
            meta_kind = !rootkind.empty() ? rootkind : is_reffile(kind) ? "object" : rootkind;
        // Only entries named "tag" count, and the first child must be a text node before it can be
        // read as a charnode.
        if (attribute_text(meta, "name") != "tag" || !is_text(meta->firstchild))
            continue;
        const char *value = reinterpret_cast<t_xmltree_charnode *>(meta->firstchild)->data;
        std::string tag = value ? value : "";
        zovdb_harvest_xml_tag(tag.data(), object.c_str(), meta_kind.c_str(), package, tags);
    }
}

} // namespace

extern "C" {

// Works in place: it shortens the caller's text and turns double quotes into single ones. The
// result may point past the start of the buffer, so the buffer must be freed by its original
// pointer.
char *zovdb_stripwhitespace(char *text)
{
    if (!text)
        return text;
    char *start = text;
    while (*start == '\t' || *start == '\n' || *start == ' ')
        ++start;
    size_t n = std::strlen(start);
    while (n > 0 && (start[n - 1] == '\t' || start[n - 1] == '\n' || start[n - 1] == ' '))
        --n;
    start[n] = 0;
    for (char *p = start; *p; ++p)
        if (*p == '"')
            *p = '\'';
    return start;
}

// Takes the package or product name off a tag, since it would say nothing new. Null means that
// nothing is left and the tag should be dropped; otherwise the result points into tag. Matching
// ignores case, while the text returned keeps its own.
char *zovdb_strippackagetags(char *tag, const char *package)
{
    if (!tag || !tag[0])
        return nullptr;
    const std::string t = lower(tag, 4096);
    if (package && package[0]) {
        const std::string p = lower(package, 512);
        if (t == p)
            return nullptr;
        // With package "Foo" the tag "foo tools" becomes "tools". Product words are treated more
        // gently in this branch: "zov" alone is dropped, but "zov tools" stays whole.
        if (t.compare(0, p.size(), p) == 0)
            return rest_after(tag, p.size());
        for (const char *word : k_product_words)
            if (t == word)
                return nullptr;
        return tag;
    }
    // Without a package a leading product word is cut off. "zov for dova basics" gives "basics"
    // because the phrase is tested before "zov"; the other order would leave "for dova basics".
    for (const char *word : k_product_words)
        if (t.compare(0, std::strlen(word), word) == 0)
            return rest_after(tag, std::strlen(word));
    return tag;
}

// Returns 0 when the tag was taken and 1 when it was empty, a placeholder or just a package name.
// A tag taken goes to the page's own tags and also to the thing of that name and kind, if the
// index has one.
long zovdb_harvest_xml_tag(char *tag, const char *name, const char *kind, const char *package, t_object *tags)
{
    if (!tag)
        return 1;
    // White space goes first, so that the placeholder and package tests compare the bare text.
    char *t = zovdb_stripwhitespace(tag);
    if (!t[0] || std::strcmp(t, "TEXT_HERE") == 0)
        return 1;
    t = zovdb_strippackagetags(t, package);
    if (!t)
        return 1;
    if (t_object *thing = dbthing_get_withdbid(name ? name : "", kind ? kind : "", 0))
        zovdb_tags_append(dbthing_gettags(thing), t);
    zovdb_tags_append(tags, t);
    return 0;
}

// Returns the number of bytes read, which the caller also uses to size its text buffer. 0 covers a
// file that can't be opened, a failed allocation and an empty file. A parse error is reported but
// doesn't change the result.
long zovdb_xml_parsefile(t_xmltree_document *doc, const char *filename, short path)
{
    char name[2048];
    std::snprintf(name, sizeof name, "%s", filename ? filename : "");
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, 1) != 0 || !fh) {
        object_error(nullptr, "zovdb: could not open file %s", name);
        return 0;
    }
    t_handle h = sysmem_newhandle(0);
    if (!h) {
        object_error(nullptr, "zovdb: error allocating xml parser handle");
        sysfile_close(fh);
        return 0;
    }
    sysfile_readtextfile(fh, h, 0, 264);
    const long size = static_cast<long>(sysmem_handlesize(h));
    if (size > 0 && *h && xmltree_document_parse(doc, *h, size, name) != 0)
        object_error(nullptr, "zovdb: could not parse xml document %s", name);
    sysmem_freehandle(h);
    sysfile_close(fh);
    return size;
}

// Without a root element or the private attribute's value set, the page counts as public.
long zovdb_xml_getprivate(t_xmltree_document *doc, void *, t_symbol *kind)
{
    t_xmltree_node *root = root_of(doc, kind);
    return root && xmltree_element_getattribute_long(root, gensym("private")) != 0;
}

// Answers for kinds whose table entry allows a package, which is just the vignette. Null means
// that no package is given; an attribute that is there but empty gives an empty copy. The caller
// frees the result.
char *zovdb_xml_getpackage(t_xmltree_document *doc, void *, t_symbol *kind)
{
    const kind_roots *r = roots_of(kind);
    t_xmltree_node *root = r && r->package ? root_of(doc, kind) : nullptr;
    if (!root || !xmltree_element_getattributenode(root, gensym("package")))
        return nullptr;
    return copy_text(attribute_text(root, "package"));
}

// Falls back to the file name when the root or its name is missing. A reference page named "abc"
// gives "abc Reference"; other kinds use the name alone. Titles are cut at 511 bytes.
char *zovdb_xml_gettitle(t_xmltree_document *doc, const char *filename, t_symbol *kind)
{
    char *title = static_cast<char *>(sysmem_newptrclear(512));
    t_xmltree_node *root = root_of(doc, kind);
    const std::string name = attribute_text(root, "name");
    if (root && !name.empty())
        std::snprintf(title, 512, is_reffile(kind) ? "%s Reference" : "%s", name.c_str());
    else
        std::snprintf(title, 512, "%s", filename ? filename : "");
    return title;
}

// Read for tutorials and vignettes, as the table says. The factor stays text, and the database
// receives it in that form.
char *zovdb_xml_getrankfactor(t_xmltree_document *doc, void *, t_symbol *kind)
{
    const kind_roots *r = roots_of(kind);
    t_xmltree_node *root = r && r->rank ? root_of(doc, kind) : nullptr;
    if (!root || !xmltree_element_getattributenode(root, gensym("rankfactor")))
        return nullptr;
    return copy_text(attribute_text(root, "rankfactor"));
}

// Searches the whole document, so the first element of the kind's short description name is used,
// at whatever depth it stands.
char *zovdb_xml_getdescription(t_xmltree_document *doc, void *, t_symbol *kind)
{
    const kind_roots *r = roots_of(kind);
    return r && doc ? description_of(first_named(document_node(doc), r->shortdesc)) : nullptr;
}

char *zovdb_xml_getfulldescription(t_xmltree_document *doc, void *, t_symbol *kind)
{
    return is_reffile(kind) && doc ? description_of(first_named(document_node(doc), "description")) : nullptr;
}

// out must be a terminated string on entry, normally an empty one, as the text is appended. 0
// means that something was added, -1 that nothing was or that an argument was missing.
long zovdb_xml_getfulltext(t_xmltree_document *doc, t_symbol *kind, char *out, long capacity)
{
    if (!doc || !out || capacity <= 0)
        return -1;
    const bool added = is_reffile(kind) ? fulltext_reffile(doc, kind, out, capacity)
                                        : fulltext_generic(document_node(doc), kind, out, capacity);
    return added ? 0 : -1;
}

long zovdb_harvest_xml(const char *filename, short path, t_atom_long row_id, t_symbol *kind, char *description,
                       t_object *tags, char **text, const char *package, char **out_package)
{
    // An unlisted kind leaves here, before the output pointers are touched.
    if (!zovdb_gate() || !filename || !roots_of(kind))
        return 0;
    if (out_package)
        *out_package = nullptr;
    t_database *index = zovdb_getdb_start_internal(0);
    if (!index)
        return 0;
    // Pairs the start above with a stop on each way out from here on. It is declared before the
    // document's guard, so the document is freed first and the database let go last.
    struct release {
        ~release() { zovdb_getdb_stop(0); }
    } held;
    t_xmltree_document *doc = xmltree_document_new();
    if (!doc) {
        object_error(nullptr, "zovdb: could not create xmltree doc");
        return 0;
    }
    struct free_doc {
        t_xmltree_document *d;
        ~free_doc() { object_free(d); }
    } owned{doc};
    const long size = zovdb_xml_parsefile(doc, filename, path);
    if (size == 0) {
        object_error(nullptr, "zovdb: could not parse xmltree doc");
        return 0;
    }
    // Zeroed, so that the first append finds an empty string.
    std::vector<char> work(static_cast<size_t>(size) + 1, 0);
    // Private pages end here, before the row, the tags or the object rows have been changed.
    if (zovdb_xml_getprivate(doc, nullptr, kind))
        return 0;
    if (char *named_package = zovdb_xml_getpackage(doc, nullptr, kind)) {
        // A package goes back only when it differs from a given one. Ownership then passes to the
        // caller; in the other cases the copy is freed at once.
        if (package && std::strcmp(named_package, package) != 0 && out_package)
            *out_package = named_package;
        else
            sysmem_freeptr(named_package);
    }
    char *title = zovdb_xml_gettitle(doc, filename, kind);
    char *rank = zovdb_xml_getrankfactor(doc, nullptr, kind);
    char *digest = zovdb_xml_getdescription(doc, nullptr, kind);
    char *full = zovdb_xml_getfulldescription(doc, nullptr, kind);

    const database_call db{index};
    const std::string id = std::to_string(static_cast<long long>(row_id));
    char *searchable = nullptr;
    // The function is a weak symbol, so its address is null in a build without the bridge and has
    // to be tested before the call.
    if (is_reffile(kind) && unibrowser_communicator_dohtmlforxmldoc)
        if (t_dictionary *page = unibrowser_communicator_dohtmlforxmldoc(filename)) {
            const char *html = nullptr;
            if (dictionary_getstring(page, gensym("html"), &html) == ERR_NONE && html) {
                // Sized by the HTML, which relies on the stripped text being no longer than its
                // source.
                searchable = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(std::strlen(html) + 1)));
                remove_html(html, searchable);
            }
            object_free(page);
        }
    // The tree's own text is the fallback: for kinds other than reffile, without the bridge, or
    // when it returned no HTML.
    if (!searchable && zovdb_xml_getfulltext(doc, kind, work.data(), size) == 0)
        searchable = copy_text(work.data());
    // An empty text skips the update, so the row keeps the _filtertext it has.
    if (searchable && searchable[0])
        db.run("UPDATE _things SET _filtertext = ? WHERE _id = ?", {searchable, id.c_str()});

    const std::vector<reference> refs = references_of(doc, filename, kind, static_cast<size_t>(size) + 1);
    if (!refs.empty())
        db.run("UPDATE _things SET _refs = ? WHERE _id = ?", {references_text(refs).c_str(), id.c_str()});

    std::string rootname, rootkind;
    harvest_root(doc, filename, kind, package, tags, rootname, rootkind);
    // The digest is what the object rows receive as their description, so a page without one
    // leaves them untouched. full may be null here, and describe_objects tests for that.
    if (is_reffile(kind) && digest)
        describe_objects(db, filename, rootname, rootkind, digest, full, searchable ? searchable : "",
                         tags ? zovdb_tags_tostring(tags) : "", package, out_package);

    // The page's own row is described by its title; the digest went to the object's rows above.
    zovdb_appendtostring(title, description, k_description_limit);
    // OR REPLACE lets a repeated harvest store a new factor over the old one.
    if (rank)
        db.run("INSERT OR REPLACE INTO _rankFactors (_id, _factor) VALUES (?, ?)", {id.c_str(), rank});
    // The caller takes over searchable, which may be null when no text was found.
    if (text)
        *text = searchable;
    else if (searchable)
        sysmem_freeptr(searchable);
    for (char *owned_text : {title, rank, digest, full})
        if (owned_text)
            sysmem_freeptr(owned_text);
    return 0;
}

}
