// The code boxes in front of program compilers and the script host:
// "tarn.codebox~" and "tarn.codebox" (over "tarn~" and "tarn"),
// "vdr.pix.codebox", "vdr.gl.pix.codebox" and "nodejs.codebox". The compiler
// classes are made by name; where none exists the box is a plain code box
// that keeps its text.
#pragma once

void tarn_codebox_initclasses();
void vdr_pix_codebox_initclass();
void vdr_gl_pix_codebox_initclass();
void nodejs_codebox_initclass();
