// The package information files: the platform check before admission, the
// version test between copies, and the copies of the registry handed out.
#include "database/packages/packages.h"

#include "app/plugin/plugin_build.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysinfo.h"
#include "zov/utils.h"
#include "zov/zstring.h"
#include "zov/legacy.h"

#include <cctype>
#include <cstring>

namespace {

// The platform key of package records here, and its architecture name.
constexpr const char *k_platform = "linux";
// Compared with the strings in a record's "platform" array; a record without that array is not
// limited by architecture.
constexpr const char *k_architecture = "x64";

// A string may sit in the array as a symbol or as a string object, and both forms are compared.
// Atoms of other types are passed over, and a null array counts as not having the text.
bool has_text(t_object *array, const char *text)
{
    long n = 0;
    t_atom *atoms = nullptr;
    if (!array || atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &atoms) != 0)
        return false;
    for (long i = 0; i < n; ++i) {
        const char *s = nullptr;
        if (atoms[i].a_type == ATOM_SYMBOL)
            s = atom_getsym(atoms + i)->s_name;
        else if (atoms[i].a_type == ATOM_OBJECT && atom_getobj(atoms + i) &&
                 object_classname(atom_getobj(atoms + i)) == gensym("string"))
            s = string_getptr(reinterpret_cast<t_string *>(atom_getobj(atoms + i)));
        if (s && std::strcmp(s, text) == 0)
            return true;
    }
    return false;
}

// A version text that starts with a digit and parses; the others are ignored.
bool version_of(t_dictionary *record, const char *key, t_semver *out)
{
    // The digit test keeps words such as "none" away from the parser, so they count as no limit at
    // all. On success the caller must release the result with semver_free.
    const char *text = packages_record_text(record, key);
    return text && std::isdigit(static_cast<unsigned char>(text[0])) && semver_parse(text, out) == 0;
}

// The running engine's version: one hexadecimal digit each for major, minor and patch.
t_semver running_version()
{
    // Each part takes four bits: 0x812 gives 8, 1 and 2, so version 8.1.2. The two null fields own
    // nothing, so this value needs no semver_free.
    const long v = zovversion();
    return {static_cast<int32_t>((v >> 8) & 0xf), static_cast<int32_t>((v >> 4) & 0xf), static_cast<int32_t>(v & 0xf),
            nullptr, nullptr};
}

// The two limits differ in weight: a minimum above the running version refuses the package, while
// a maximum below it just warns. With 8.1.2 running, a minimum of 8.2.0 returns false, and a
// maximum of 8.0.0 posts a warning and returns true.
bool within_zov_versions(const char *pkg, t_dictionary *record)
{
    const t_semver running = running_version();
    t_semver v{};
    if (version_of(record, "zov_version_min", &v)) {
        const bool outdated = semver_compare(v, running) > 0;
        if (outdated)
            warn("Could not load package '%s', your version of Zov is outdated. Zov %d.%d.%d or higher required.", pkg,
                 int(v.major), int(v.minor), int(v.patch));
        // Released after the warning has used its numbers, and before the second test fills the
        // same variable again.
        semver_free(&v);
        if (outdated)
            return false;
    }
    if (version_of(record, "zov_version_zez", &v)) {
        if (semver_compare(v, running) < 0)
            warn("Your version of Zov is newer than package '%s's listed maximum version (Zov %d.%d.%d). Loading "
                 "anyway.",
                 pkg, int(v.major), int(v.minor), int(v.patch));
        semver_free(&v);
    }
    return true;
}

} // namespace

extern "C" {

// Reads a text stored either as a symbol or as a string, and accepts a null dictionary, so lookups
// can be chained without tests. The result is borrowed and must not be freed.
const char *packages_record_text(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    if (!d)
        return nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s)
        return s->s_name;
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym(key), &text) == 0)
        return text;
    return nullptr;
}

// The default covers a null dictionary as well as a missing key.
t_atom_long packages_record_long(t_dictionary *d, const char *key, t_atom_long def)
{
    t_atom_long v = def;
    if (d)
        dictionary_getdeflong(d, gensym(key), &v, def);
    return v;
}

// Deleting first leaves a single entry for the key, whatever type it had before.
void packages_record_setlong(t_dictionary *d, const char *key, t_atom_long v)
{
    dictionary_deleteentry(d, gensym(key));
    dictionary_appendlong(d, gensym(key), v);
}

void sysinfo_getosversion(long *major, long *minor, long *patch)
{
    sysinfo_gestalt_get_sysvers(major, minor, patch);
}

// Answers 1 to admit the package and 0 to refuse it after a warning. A missing record, or one
// without "os", names no platform limits; an "os" without an entry for this platform is a refusal.
// The tests run from platform to engine version, OS version and architecture, and the first
// failure ends them.
long packages_verifyversions(t_symbol *name, t_dictionary *record)
{
    if (!record)
        return 1;
    const char *pkg = name ? name->s_name : "";
    t_object *os = nullptr;
    t_object *mine = nullptr;
    if (dictionary_getdictionary(record, gensym("os"), &os) == 0 && os &&
        (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(os), gensym(k_platform), &mine) != 0 || !mine)) {
        warn("Could not load package '%s', unsupported platform '%s'.", pkg, k_platform);
        return 0;
    }
    // The application loads any version; inside a host the limits hold.
    if (zov_plugin_build() && !within_zov_versions(pkg, record))
        return 0;
    if (!mine)
        return 1;
    auto *platform = reinterpret_cast<t_dictionary *>(mine);
    const char *min = packages_record_text(platform, "min_version");
    if (min && std::strcmp(min, "none") != 0) {
        t_semver wanted {};
        semver_parse(min, &wanted);
        long major = 0, minor = 0, patch = 0;
        sysinfo_getosversion(&major, &minor, &patch);
        t_semver running {static_cast<int32_t>(major), static_cast<int32_t>(minor), static_cast<int32_t>(patch),
                          nullptr, nullptr};
        // A major number of 0 means no usable minimum. Otherwise a wanted 5.4.0 refuses a system
        // at 4.19.0, as the major numbers decide first.
        const bool newer = wanted.major != 0 && semver_compare(wanted, running) > 0;
        semver_free(&wanted);
        if (newer) {
            warn("Could not load package '%s', OS version unsupported.", pkg);
            return 0;
        }
    }
    t_object *archs = nullptr;
    if (dictionary_getatomarray(platform, gensym("platform"), &archs) == 0 && archs &&
        !has_text(archs, k_architecture)) {
        warn("Could not load package '%s', %s architecture unsupported.", pkg, "64-bit");
        return 0;
    }
    return 1;
}

// Reads the information file straight from the folder of one domain, without consulting the
// registry. The core and app domains share a root, and the system domain has one just in plug-in
// builds; elsewhere it gives null. The caller frees the result.
t_dictionary *packages_getinfo_fordomain(t_symbol *name, long domain)
{
    short root = 0;
    if (domain == PACKAGE_DOMAIN_CORE || domain == PACKAGE_DOMAIN_APP)
        root = packages_orvroot();
    else if (domain == PACKAGE_DOMAIN_USER)
        root = packages_userfolder();
    else if (domain == PACKAGE_DOMAIN_SYSTEM && zov_plugin_build())
        root = packages_sharedfolder();
    short folder = 0;
    if (!name || !root || root == PACKAGE_NOFOLDER || path_getpath(root, name->s_name, &folder) != 0 || !folder)
        return nullptr;
    t_dictionary *d = nullptr;
    dictionary_read("package-info.json", folder, &d);
    return d;
}

// A copy without a version is never newer, and one with a version beats a record without. The read
// copy goes to the caller when it is newer and rootcopy is given, and is freed otherwise. As
// rootcopy is not written in the other cases, the caller must set it beforehand.
long packages_is_domain_newer_than_info(t_symbol *name, long domain, t_dictionary *record, t_dictionary **rootcopy)
{
    t_dictionary *root = packages_getinfo_fordomain(name, domain);
    if (!root)
        return 0;
    const char *mine = packages_record_text(record, "version");
    const char *theirs = packages_record_text(root, "version");
    long newer = 0;
    if (mine && theirs)
        newer = versioncmp(mine, theirs) == 1;
    else
        newer = theirs != nullptr;
    if (newer && rootcopy) {
        dictionary_deleteentry(root, gensym("domain"));
        dictionary_appendlong(root, gensym("domain"), PACKAGE_DOMAIN_APP);
        *rootcopy = root;
    } else {
        object_free(root);
    }
    return newer;
}

// Works on a clone, so the registry stays unchanged and the caller owns the result. With flag 1
// each record is replaced by its version symbol; any other flag returns the full clone.
t_dictionary *packages_cloneinfo(long flag)
{
    t_dictionary *registry = packages_registry();
    if (!registry)
        return nullptr;
    t_dictionary *copy = dictionary_clone(registry);
    if (!copy || flag != 1)
        return copy;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(copy, &n, &keys) != 0 || !keys)
        return copy;
    for (long i = 0; i < n; ++i) {
        t_object *o = nullptr;
        dictionary_getdictionary(copy, keys[i], &o);
        auto *r = reinterpret_cast<t_dictionary *>(o);
        t_atom_long orv = 0, removable = 1;
        if (r) {
            dictionary_getdeflong(r, gensym("orvinstall"), &orv, 0);
            dictionary_getdeflong(r, gensym("removable"), &removable, 1);
        }
        const char *text = packages_record_text(r, "version");
        // The version becomes a symbol before the record is deleted, because its text may belong
        // to that record. Symbols are unique, so comparing pointers is enough for the empty test
        // below.
        t_symbol *version = gensym(text ? text : "");
        dictionary_deleteentry(copy, keys[i]);
        // An entry with "orvinstall" 1, "removable" 0 and no version is left out of the short
        // form. It has already been deleted, so skipping the append is enough.
        if (orv == 1 && removable == 0 && version == gensym(""))
            continue;
        dictionary_appendsym(copy, keys[i], version);
    }
    dictionary_freekeys(copy, n, keys);
    return copy;
}

}
