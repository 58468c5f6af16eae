// Tests are no standalone application, so the toolkit leaves X errors
// fatal; a bare X server also lacks atoms it asks for. Tests that open
// windows ignore X errors as the application does.
#pragma once

namespace zov_test {
void ignore_x_errors();
}
