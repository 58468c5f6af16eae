// Exporting a view: PNG size and resolution, the one-page PDF, the area a
// selection gives, the empty patcher, and the type kept across a dialog
// that was cancelled.
#include "tests/graphics/pdf/pdf_tools.h"
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/patcherview/patcherview_internal.h"

#include "app/prefs/simple_prefs.h"
#include "core/path/files/fileformat.h"
#include "graphics/draw/jgraphics_juce.h"
#include "support/console_capture.h"
#include "support/interpose.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "zov/dictionary.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Four characters are packed into one number, first letter in the highest byte, with a blank
// filling the fourth place: 'P' 'N' 'G' ' ' gives 0x504E4720. The stored preference, the list the
// dialog offers and the dialog's choice are all compared in this form.
constexpr uint32_t kPNG = 'P' << 24 | 'N' << 16 | 'G' << 8 | ' ';
constexpr uint32_t kPDF = 'P' << 24 | 'D' << 16 | 'F' << 8 | ' ';

// The save dialog: what it was offered, the type it hands back, and cancel.
struct dialog_script {
    bool asked = false;
    std::string suggested;
    std::vector<uint32_t> offered;
    uint32_t choose = 0;
} s_dialog;

}

// Stands in for the save dialog under the same unmangled C name, so an export without a file name
// ends here instead of waiting for a user. It notes what it was given in s_dialog and reports a
// cancel, leaving name as the caller filled it.
extern "C" short saveasdialog_extended(char *name, short *, uint32_t *type, const uint32_t *types, short count)
{
    s_dialog.asked = true;
    s_dialog.suggested = name ? name : "";
    s_dialog.offered.assign(types, types + count);
    // With choose at 0 the caller's own type stays as it was passed in.
    if (s_dialog.choose)
        *type = s_dialog.choose;
    return 1; // cancelled
}

namespace {

using zov_test::view_drawing_test;

// A unit of -1 means no pHYs chunk was met, which keeps it apart from 0, a value the chunk itself
// may hold.
struct png_facts {
    int width = 0, height = 0;
    uint32_t xppm = 0, yppm = 0;
    int unit = -1;
};

// PNG numbers are big-endian. Each byte is widened to unsigned before its shift, because a byte of
// 0x80 or more shifted by 24 would not fit a signed int.
uint32_t be32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The header's size and the pHYs chunk of a PNG file.
png_facts read_png(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png_facts f;
    // Chunks follow the 8-byte signature, each with 4 bytes of length, 4 of kind, the data and 4
    // of checksum. The 13 bytes of IHDR at 8 thus lead to the next chunk at 8 + 12 + 13 = 33. A
    // file that could not be opened gives no bytes, so the loop is skipped and the defaults come
    // back.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = be32(&bytes[at]);
        const std::string kind(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8);
        const unsigned char *data = &bytes[at + 8];
        if (kind == "IHDR") {
            f.width = static_cast<int>(be32(data));
            f.height = static_cast<int>(be32(data + 4));
        } else if (kind == "pHYs") {
            // Pixels per unit across, then down, then one byte for the unit, where 1 is the metre.
            f.xppm = be32(data);
            f.yppm = be32(data + 4);
            f.unit = data[8];
        }
        at += 12 + length;
    }
    return f;
}

class view_export_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        // The temporary home has to exist before the base set-up and simpleprefs_init run, so that
        // preferences are not looked up in the real one.
        home = std::make_unique<zov_test::temp_home>();
        view_drawing_test::SetUpTestSuite();
        simpleprefs_init();
        // The start-up formats' rows for the two types.
        fileformat_add(gensym(".png"), gensym("PNG "), 0, gensym("PNG image"), gensym("image"));
        fileformat_add(gensym(".pdf"), gensym("PDF "), 0, gensym("PDF document"), gensym("image"));
    }
    static void TearDownTestSuite() { home.reset(); }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        // The dialog record and the preference outlive a single test, so both go back to a known
        // state here.
        s_dialog = {};
        set_type(kPNG);
    }
    static void set_type(uint32_t type)
    {
        dictionary_appendlong(simpleprefs_dictionary(), gensym("exportimagefiletype"), type);
    }
    static uint32_t stored_type()
    {
        t_atom_long v = 0;
        dictionary_getlong(simpleprefs_dictionary(), gensym("exportimagefiletype"), &v);
        return static_cast<uint32_t>(v);
    }
    static t_patcherview *pv(t_object *v) { return reinterpret_cast<t_patcherview *>(v); }
    static std::unique_ptr<zov_test::temp_home> home;
    zov_test::temp_folder dir;
};

std::unique_ptr<zov_test::temp_home> view_export_test::home;

TEST_F(view_export_test, a_png_is_drawn_at_the_whole_zoom_of_its_resolution_and_keeps_the_resolution)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(false, 200, 120);
    patcherview_set_zoomfactor(v, 1.5);
    // The width is 100 units times the whole zoom: 150 / 72 is 2.08, drawn at 2, giving 200
    // pixels. The file still carries the resolution asked for, in pixels per metre: 150 / 0.0254
    // is 5905.5, rounded to 5906.
    struct row {
        long dpi;
        int width;
        uint32_t perMetre;
    };
    // 0 takes "export_dpi" (72); below 72 the zoom stays 1.
    for (const row &r : {row{150, 200, 5906}, row{100, 100, 3937}, row{300, 400, 11811}, row{50, 100, 1969},
                         row{0, 100, 2835}}) {
        SCOPED_TRACE(r.dpi);
        const std::string file = dir / ("view" + std::to_string(r.dpi) + ".png");
        t_rect area{0, 0, 100, 50};
        patcherview_detail::patcherview_doexportimage(pv(v), gensym(file.c_str()), r.dpi, &area);
        const png_facts f = read_png(file);
        EXPECT_EQ(f.width, r.width);
        EXPECT_EQ(f.height, r.width / 2);
        EXPECT_EQ(f.xppm, r.perMetre);
        EXPECT_EQ(f.yppm, r.perMetre);
        EXPECT_EQ(f.unit, 1);
        EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), 1.5) << "the zoom comes back";
    }
    // A file name was given each time, so the dialog had no part in it.
    EXPECT_FALSE(s_dialog.asked);
    EXPECT_EQ(stored_type(), kPNG);
}

TEST_F(view_export_test, without_a_rectangle_the_selection_or_the_boxes_given_make_the_area)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    t_object *v = view(false, 200, 120);
    select_boxes(v, {a});
    struct row {
        const char *name;
        std::vector<t_object *> given;
        int width, height;
    };
    // The area is the span of the boxes plus 10 on each side. Box a alone is 40 by 20, giving 60
    // by 40; a and b together span 20 to 130 and 20 to 90, giving 130 by 90.
    for (const row &r : {row{"the selection", {}, 60, 40}, row{"both boxes given", {a, b}, 130, 90}}) {
        SCOPED_TRACE(r.name);
        std::vector<t_atom> atoms(r.given.size());
        for (size_t i = 0; i < r.given.size(); ++i)
            atom_setobj(&atoms[i], r.given[i]);
        // At 72 dpi one canvas unit is one pixel, so the surface can be measured directly against
        // the boxes.
        t_jsurface *s = patcherview_detail::patcherview_getexportimagesurface_ex(
            pv(v), 72, static_cast<long>(atoms.size()), atoms.empty() ? nullptr : atoms.data(), 1, 0, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), r.width);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), r.height);
        const juce::Image image = *jgraphics_image_from_surface(s);
        // With the boxes given, the unselected one inside the span is drawn too.
        if (!r.given.empty()) {
            // The area starts at canvas (10, 10), so pixel (110, 70) is canvas (120, 80), inside
            // b, while (2, 2) lies in the empty margin.
            EXPECT_NE(image.getPixelAt(110, 70), image.getPixelAt(2, 2));
        }
        // The caller owns the surface returned and has to destroy it.
        jgraphics_surface_destroy(s);
    }
}

TEST_F(view_export_test, a_pdf_export_writes_one_page_of_the_rectangle)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(true, 200, 120);
    set_type(kPDF);
    const std::string file = dir / "view.pdf";
    t_rect area{0, 0, 150, 100};
    // The 300 dpi must not enlarge the page: 150 by 100 units stay 150 by 100 points.
    patcherview_detail::patcherview_doexportimage(pv(v), gensym(file.c_str()), 300, &area);
    const std::string info = zov_test::pdf_info(file);
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       150 x 100 pts"), std::string::npos) << info;
    EXPECT_EQ(stored_type(), kPDF);
}

TEST_F(view_export_test, an_empty_patcher_only_says_so)
{
    t_object *v = view(false, 200, 120);
    // A type other than the one SetUp stores, so a fall back to PNG would show at the end.
    set_type(kPDF);
    zov_test::console_capture console;
    patcherview_detail::patcherview_doexportimage(pv(v), nullptr, 72, nullptr);
    const std::vector<zov_test::console_row> rows = console.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, 0) << "not an error";
    EXPECT_EQ(rows[0].object, nullptr);
    EXPECT_EQ(rows[0].text, "export image: nothing to do since patcher is empty");
    EXPECT_FALSE(s_dialog.asked);
    EXPECT_EQ(stored_type(), kPDF);
}

TEST_F(view_export_test, the_dialog_offers_png_and_pdf_and_a_cancel_keeps_the_type_chosen)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(false, 200, 120);
    struct row {
        uint32_t stored, chosen;
        const char *suffix;
    };
    // Stored and chosen types differ in each row, so the suffix shows which type was read before
    // the dialog and stored_type which was kept after it.
    for (const row &r : {row{kPNG, kPDF, ".png"}, row{kPDF, kPNG, ".pdf"}}) {
        SCOPED_TRACE(r.suffix);
        set_type(r.stored);
        s_dialog = {};
        s_dialog.choose = r.chosen;
        patcherview_detail::patcherview_doexportimage(pv(v), nullptr, 72, nullptr);
        ASSERT_TRUE(s_dialog.asked);
        EXPECT_EQ(s_dialog.offered, (std::vector<uint32_t>{kPNG, kPDF}));
        const std::string &name = s_dialog.suggested;
        // Shorter names would make size() - 4 wrap round in the substr below.
        ASSERT_GE(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), r.suffix);
        EXPECT_EQ(stored_type(), r.chosen);
    }
}

}
