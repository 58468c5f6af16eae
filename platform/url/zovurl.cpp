// "zovurl": downloads for the application's links and the package manager.
// Each request runs on its own thread; freeing the object waits for them.
#include "platform/url/zovurl.h"

#include "core/object/messages/dispatch.h"
#include "platform/url/url_transfer.h"
#include "zov/class.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the threads of one object share. A finished thread stays in the list until zovurl_free
// joins it; lock guards the list alone, not the transfers.
struct url_state {
    std::mutex lock;
    std::vector<std::thread> transfers;
};

// The object system allocates this as raw memory and runs no C++ constructors, so the mutex and
// the vector live behind a pointer that zovurl_new makes and zovurl_free deletes.
struct t_zovurl {
    t_object z_ob;
    url_state *state;
};

t_class *s_class = nullptr;

// Accepts a value stored either as a symbol or as a string, the symbol first. A missing key gives
// an empty string, which the caller treats as not given.
std::string text_of(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == ERR_NONE && s)
        return s->s_name;
    const char *t = nullptr;
    if (dictionary_getstring(d, gensym(key), &t) == ERR_NONE && t)
        return t;
    return {};
}

// Path names may come in the system's form or as POSIX paths.
std::string posix_of(const std::string &pathname)
{
    if (pathname.empty())
        return {};
    char out[MAX_PATH_CHARS];
    // A path too long for the buffer or one that cannot be converted gives an empty string;
    // zovurl_set_dictionary tells that apart from no path by looking at the given name as well.
    if (pathname.size() >= MAX_PATH_CHARS || path_nameconform(pathname.c_str(), out, pathstyle_native, pathform_posix))
        return {};
    return out;
}

// The written file is named as the request named it.
t_dictionary *result_dictionary(const url_result &r, const std::string &given_out)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (r.answered)
        dictionary_appendlong(d, gensym("status"), r.status);
    dictionary_appendstring(d, gensym("body"), r.body.c_str());
    dictionary_appendfloat(d, gensym("content_length_download"), r.content_length);
    if (!r.filename_out.empty())
        dictionary_appendsym(d, gensym("filename_out"), gensym(given_out.c_str()));
    dictionary_appendstring(d, gensym("header"), r.header.c_str());
    if (!r.redirect_url.empty())
        dictionary_appendsym(d, gensym("redirect_url"), gensym(r.redirect_url.c_str()));
    return d;
}

void *zovurl_new()
{
    auto *x = static_cast<t_zovurl *>(object_alloc(s_class));
    if (x)
        x->state = new url_state;
    return x;
}

void zovurl_free(t_zovurl *x)
{
    // The list is moved out under the lock and joined without it, since a join can last as long as
    // a transfer and set_dictionary takes the same lock. Each thread must be joined or detached,
    // because destroying a joinable std::thread ends the program.
    std::vector<std::thread> transfers;
    {
        std::lock_guard<std::mutex> hold(x->state->lock);
        transfers.swap(x->state->transfers);
    }
    for (std::thread &t : transfers) {
        // A completion that frees the object runs on one of its threads.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
    delete x->state;
}

void zovurl_set_dictionary(t_zovurl *x, t_dictionary *d, void *completion, void *value)
{
    if (!d)
        return;
    url_request request;
    request.method = text_of(d, "http_method");
    if (request.method.empty())
        request.method = "get";
    // A missing "url" stays empty, and so does one cleared below. url_transfer_allowed refuses an
    // empty address, so the completion still runs, with a result that has no "status".
    request.url = text_of(d, "url");
    const std::string given_out = text_of(d, "filename_out");
    request.filename_out = posix_of(given_out);
    // A file asked for but not nameable here: nothing is fetched.
    if (!given_out.empty() && request.filename_out.empty())
        request.url.clear();
    t_atom_long follow = 0;
    request.follow = dictionary_getlong(d, gensym("followlocation"), &follow) == ERR_NONE && follow;
    auto done = reinterpret_cast<zovurl_completion>(completion);
    auto *self = &x->z_ob;
    // Held until the new thread is in the list: a completion that frees the object at once then
    // waits in zovurl_free and finds its own thread there.
    std::lock_guard<std::mutex> hold(x->state->lock);
    // The request and the name are captured by copy, as the dictionary is not used after this call
    // returns.
    x->state->transfers.emplace_back([self, request, given_out, done, value] {
        const url_result r = url_transfer_run(request);
        t_dictionary *result = result_dictionary(r, given_out);
        if (done)
            done(self, result, value);
        // The completion may have freed the object by now, so only the thread's own captures may
        // be used from here on.
        if (result)
            object_free(result);
    });
}

} // namespace

extern "C" void zovurl_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A class already registered under this name is kept, and s_class then stays null.
        if (class_findbyname(gensym("box"), gensym("zovurl")))
            return;
        t_class *c = class_new("zovurl", fn_cast<method>(zovurl_new), fn_cast<method>(zovurl_free), sizeof(t_zovurl), nullptr,
                               ATOM_VARARGS, 0);
        if (!c)
            return;
        class_addmethod(c, fn_cast<method>(zovurl_set_dictionary), "set_dictionary", ATOM_PRIVATE, 0);
        class_register(gensym("box"), c);
        s_class = c;
    });
}
