// SVG drawings: JUCE drawables made from SVG text, the cache of named
// icons and recoloured copies.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/drawable_remapper.h"
#include "graphics/draw/jgraphics_juce.h"

#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/hashtab.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

// drawing can be null in a live handle, so code that draws tests it as well as the handle.
struct _jsvg {
    std::unique_ptr<juce::Drawable> drawing;
};

namespace {

// The cache of named icons; it owns its handles.
std::map<t_symbol *, t_jsvg *> *svg_cache = nullptr;

// A null document, as left by a failed parse, gives a null handle. XML that parses but is not SVG
// still gives a handle, with a null drawing.
t_jsvg *from_xml(const juce::XmlElement *document)
{
    if (!document)
        return nullptr;
    auto *svg = new t_jsvg;
    svg->drawing = juce::Drawable::createFromSVG(*document);
    return svg;
}

// With no handle or no drawing the rectangle is empty, so the size and viewbox calls report zeros.
juce::Rectangle<int> bounds_of(const t_jsvg *svg)
{
    return svg && svg->drawing ? svg->drawing->getBounds() : juce::Rectangle<int>();
}

// Packs the four characters with the first in the top byte and a trailing space in the lowest,
// giving 0x73766720.
uint32_t svg_type()
{
    return uint32_t('s') << 24 | uint32_t('v') << 16 | uint32_t('g') << 8 | uint32_t(' ');
}

}

extern "C" {

t_jsvg *jsvg_create_from_xmlstring(const char *svgXML)
{
    if (!svgXML)
        return nullptr;
    // The parsed document is needed only while from_xml builds the drawable; the unique_ptr frees
    // it on return.
    std::unique_ptr<juce::XmlElement> document = juce::parseXML(juce::String::fromUTF8(svgXML));
    return from_xml(document.get());
}

// A positive path is opened through the path calls and read as text. Zero or a negative path is
// turned into a native path name that JUCE reads itself.
t_jsvg *jsvg_create_from_file(const char *filename, short path)
{
    if (!filename)
        return nullptr;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename);
    if (path > 0) {
        // A file inside a collective: read through the path system.
        t_filehandle f = nullptr;
        if (path_opensysfile(name, path, &f, PATH_READ_PERM))
            return nullptr;
        t_handle h = sysmem_newhandle(0);
        sysfile_readtextfile(f, h, 0, 8);
        sysfile_close(f);
        t_ptr_size size = sysmem_handlesize(h);
        // The text is copied out because the handle is freed before parsing, and c_str() supplies
        // the terminating zero the parser needs.
        std::string text(*h ? *h : "", size);
        sysmem_freehandle(h);
        return jsvg_create_from_xmlstring(text.c_str());
    }
    char system_name[MAX_PATH_CHARS];
    if (path_topathname(path, name, system_name)) {
        error("jsvg_create_from_file: can't get pathname");
        return nullptr;
    }
    char native[MAX_PATH_CHARS];
    // juce::File wants an absolute path in the platform's own style, so the name is conformed
    // first.
    if (path_nameconform(system_name, native, pathstyle_native, pathform_posix))
        return nullptr;
    std::unique_ptr<juce::XmlElement> document = juce::parseXML(juce::File(juce::String::fromUTF8(native)));
    return from_xml(document.get());
}

t_jsvg *jsvg_create_from_resource(const void *resource_bundle, const char *resource_name)
{
    t_atom type;
    atom_setsym(&type, gensym("svg"));
    void *data = nullptr;
    unsigned long size = 0;
    jgraphics_get_resource_data(resource_bundle, resource_name, 1, &type, &data, &size);
    if (!data)
        return nullptr;
    // The resource comes as a pointer and a length. The copy adds a terminator and lets the
    // buffer, which this function must free, go before parsing.
    std::string text(static_cast<const char *>(data), size);
    sysmem_freeptr(data);
    return jsvg_create_from_xmlstring(text.c_str());
}

// The size is the right and bottom edge measured from the origin, not the extent of the drawing:
// bounds starting at x = 2 and 10 wide give a width of 12, where jsvg_get_viewbox gives x = 2 and
// width 10.
void jsvg_get_size(t_jsvg *svg, double *width, double *height)
{
    juce::Rectangle<int> b = bounds_of(svg);
    if (width)
        *width = b.getRight();
    if (height)
        *height = b.getBottom();
}

void jsvg_get_viewbox(t_jsvg *svg, t_rect *viewbox)
{
    if (!viewbox)
        return;
    juce::Rectangle<int> b = bounds_of(svg);
    *viewbox = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
}

// Null is accepted. Handles from jsvg_load_cached belong to the cache and must not be passed here,
// or the cache would delete them a second time.
void jsvg_destroy(t_jsvg *svg)
{
    delete svg;
}

void jsvg_render(t_jsvg *svg, t_jgraphics *g)
{
    if (!svg || !g || !svg->drawing || !g->state->graphics())
        return;
    // The drawing keeps its own coordinates: the user transform applies first, then the base.
    svg->drawing->draw(*g->state->graphics(), 1.0f, g->state->user.followedBy(g->state->base));
}

// Scales the drawing evenly to fit r and centres it: a 10 by 20 drawing in a 100 by 100 rectangle
// is scaled by 5 and leaves 25 free on either side. Only the base transform is applied, so r is
// not affected by the user transform.
void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int flags, double opacity)
{
    if (!g || !svg || !svg->drawing || !r || r->width == 0 || r->height == 0)
        return;
    juce::Graphics *gr = g->state->graphics();
    if (!gr)
        return;
    juce::Rectangle<float> dest(float(r->x), float(r->y), float(r->width), float(r->height));
    juce::RectanglePlacement placement(juce::RectanglePlacement::centred);
    auto *composite = dynamic_cast<juce::DrawableComposite *>(svg->drawing.get());
    // Flag 2 fits the content area of a composite instead of its drawn bounds, and clips to it.
    // Other drawables have no content area and take the plain route.
    if (!(flags & 2) || !composite) {
        auto fit = placement.getTransformToFit(svg->drawing->getDrawableBounds(), dest);
        svg->drawing->draw(*gr, float(opacity), fit.followedBy(g->state->base));
        return;
    }
    juce::Rectangle<float> area = composite->getContentArea();
    // The saved state bounds the transforms and the clip, so neither leaks into later drawing.
    gr->saveState();
    gr->addTransform(g->state->base);
    // The transform added last acts on coordinates first: content area to dest, then base. The
    // clip below is in content coordinates and so must follow both.
    gr->addTransform(placement.getTransformToFit(area, dest));
    gr->reduceClipRegion(area.getSmallestIntegerContainer());
    svg->drawing->draw(*gr, float(opacity));
    gr->restoreState();
}

// On failure *psvg is left as it was, so the caller must initialise it. Failures are not
// remembered, and the next call searches again. The key is the symbol pointer, not its text.
void jsvg_load_cached(t_symbol *name, t_jsvg **psvg)
{
    if (!name || !psvg)
        return;
    if (!svg_cache)
        svg_cache = new std::map<t_symbol *, t_jsvg *>;
    if (auto it = svg_cache->find(name); it != svg_cache->end()) {
        *psvg = it->second;
        return;
    }
    // The search works on a writable copy of the name, and the same buffer is then opened together
    // with the path it filled in.
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name->s_name);
    short path = 0;
    uint32_t type = svg_type(), outtype = 0;
    if (locatefile_extended(found, &path, &outtype, &type, 1))
        return;
    if (t_jsvg *svg = jsvg_create_from_file(found, path)) {
        (*svg_cache)[name] = svg;
        *psvg = svg;
    }
}

// The remap handle is a small block holding one pointer to the remapper. If the block can't be
// allocated the result is null, which the other remap calls accept.
void *jsvg_remap_create(t_jsvg *svg)
{
    auto **block = static_cast<DrawableRemapper **>(sysmem_newptr(sizeof(DrawableRemapper *)));
    if (block)
        *block = new DrawableRemapper(svg ? svg->drawing.get() : nullptr);
    return block;
}

void jsvg_remap_destroy(void *remap)
{
    if (!remap)
        return;
    // The remapper came from new and the block from sysmem_newptr, so each is released in its own
    // way, the remapper first while the block can still be read.
    delete *static_cast<DrawableRemapper **>(remap);
    sysmem_freeptr(remap);
}

void jsvg_remap_addcolor(void *remap, const t_jrgba *src, const t_jrgba *dst)
{
    if (remap && src && dst)
        (*static_cast<DrawableRemapper **>(remap))->setMapColor(zov_draw::colour_from_jrgba(*src),
                                                              zov_draw::colour_from_jrgba(*dst));
}

void jsvg_remap_addsinglecolor(void *remap, const t_jrgba *color)
{
    if (remap && color)
        (*static_cast<DrawableRemapper **>(remap))->setSingleMapColor(zov_draw::colour_from_jrgba(*color));
}

// Each call makes a new handle that the caller releases with jsvg_destroy. A handle already in
// *remapped is overwritten, not freed.
void jsvg_remap_perform(void *remap, t_jsvg **remapped)
{
    if (!remap || !remapped)
        return;
    auto *svg = new t_jsvg;
    svg->drawing = (*static_cast<DrawableRemapper **>(remap))->createRemappedCopy();
    *remapped = svg;
}

}

void jsvg_load_drawable(t_symbol *name, juce::Drawable **drawable)
{
    // Starts null because jsvg_load_cached leaves it alone when the name can't be loaded;
    // *drawable is then left alone too.
    t_jsvg *svg = nullptr;
    jsvg_load_cached(name, &svg);
    // The drawable is lent: it stays owned by the cached handle and lasts until the name is
    // uncached or the cache is freed.
    if (svg && drawable)
        *drawable = svg->drawing.get();
}

// Drawables and handles handed out earlier for this name become invalid here. The next load reads
// the file again.
void jsvg_uncache_drawable(t_symbol *name)
{
    if (!svg_cache)
        return;
    if (auto it = svg_cache->find(name); it != svg_cache->end()) {
        delete it->second;
        svg_cache->erase(it);
    }
}

namespace zov_draw {

void svg_cache_free()
{
    if (!svg_cache)
        return;
    for (auto &entry : *svg_cache)
        delete entry.second;
    delete svg_cache;
    // Back to null, so a second call does nothing and a later load starts a new cache.
    svg_cache = nullptr;
}

}
