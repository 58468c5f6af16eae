// The built-in picture for image data that does not decode.
#pragma once

namespace zov_draw {
extern const char fallback_image_base64[];
}
