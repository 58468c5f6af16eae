// The operators between geometry and the outside data types:
// "vdr_geom_togeom" turns a matrix or dictionary into a geometry,
// "vdr_geom_todict" publishes its input meshes as one dictionary.
#pragma once

#include "externals/geometry/convert/to_geom.h"
#include "externals/geometry/value/geom_op.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"

#include <atomic>
#include <mutex>

namespace jutil {

struct ToGeomAttrs {
    t_symbol *type = gensym("surface");
};

class ToGeomOp : public GeomOp<ToGeomOp, ToGeomAttrs> {
public:
    enum class Source { none, matrix, dictionary };

    using GeomOp::GeomOp;
    ~ToGeomOp() override;

    jc::Result<void> init();
    GeomKind acceptedKinds() const override { return geom_kind::none; }

    // Main thread: keep a private copy for the next compute; false, with
    // nothing changed, when the name holds no matrix.
    bool takeMatrix(t_symbol *name);
    void takeDictionary(t_symbol *name);
    // false (after posting) for a name that is no kind.
    bool setKind(t_symbol *kind);
    // Converts the pending input into the operator's output geometry.
    jc::Result<void> convert();

    GeomKind targetKind();

private:
    // Guards the pending inputs, the source and the target kind; held for a
    // whole conversion, so a new input waits for the running one.
    std::mutex mutex_;
    ToGeom converter_;
    t_dictionary *pendingDict_ = nullptr;
    Source source_ = Source::none;
};

struct ToDictAttrs {
    char vertex_dict = 1;
};

class ToDictOp : public GeomOp<ToDictOp, ToDictAttrs> {
public:
    explicit ToDictOp(Wrapper *w);
    ~ToDictOp() override;

    GeomKind acceptedKinds() const override { return geom_kind::surface; }
    jc::Result<void> compute(VdrGeom &g) override;
    // Main thread, after a pass: publishes the listed geometries' dictionaries.
    void notifyOutput();
    // Repeats the last announcement, once there is one.
    void output();

    t_dictionary *outputDict() const noexcept { return output_; }
    t_symbol *outputName() const noexcept { return outputName_; }

private:
    void announce();

    t_dictionary *output_ = nullptr;
    t_symbol *outputName_ = nullptr;
    // What the published "geomlist" points into, and the next pass's
    // dictionaries: the old ones go only after the new list is in place.
    t_hashtab *published_;
    t_hashtab *fresh_;
    std::atomic<bool> ready_{false};
};

void vdr_geom_togeom_init();
void vdr_geom_todict_init();

} // namespace jutil
