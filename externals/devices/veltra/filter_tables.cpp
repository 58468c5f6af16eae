/*
 * Evaluates the diode and buffer curves for four lanes at once. The cubic segments do not hold the
 * curve itself but its value, less the offset, divided by x; valueAndPolynomial multiplies x back
 * in and adds the offset and the straight tails. The filter stage relies on this form, because the
 * polynomial serves directly as the diode's chord slope and needs no division near x = 0. The
 * constructor copies the coefficients into aligned rows, which the lookup then loads whole.
 */
#include "externals/devices/veltra/filter.h"

#include <new>

#include <xmmintrin.h>

namespace Tessaly_Filters {

namespace {

using kelmara::blocks::veltra::clamp4;

// Diode curve: 32 segments over [-3, 3].
const float kDiodeSegments[32][4] = {
    {1.0952158f, 0.0297903847f, 0.00167180714f, 0.000105729072f},
    {1.12678373f, 0.0334511846f, 0.00198899442f, 0.000133451365f},
    {1.16235733f, 0.0378295295f, 0.00238934858f, 0.000170851461f},
    {1.20274711f, 0.0431207791f, 0.00290190289f, 0.000221248425f},
    {1.24899101f, 0.0495883301f, 0.0035656481f, 0.000290146068f},
    {1.30243516f, 0.0575900674f, 0.0044360864f, 0.000382264436f},
    {1.36484361f, 0.0676090345f, 0.00558287976f, 0.00050760177f},
    {1.43854308f, 0.0802975968f, 0.00710568484f, 0.000637490535f},
    {1.52658379f, 0.0964214355f, 0.00901815668f, 0.000772074505f},
    {1.63279557f, 0.116773978f, 0.0113343801f, 0.000282389083f},
    {1.76118624f, 0.140289903f, 0.0121815475f, -0.00133073376f},
    {1.91232693f, 0.160660803f, 0.00818934664f, -0.012592759f},
    {2.06858444f, 0.139261216f, -0.0295889322f, -0.00494449027f},
    {2.17331219f, 0.0652498752f, -0.044422403f, 0.012029578f},
    {2.20616913f, 0.0124938032f, -0.00833366904f, 0.0021708631f},
    {2.2125001f, 0.0023390539f, -0.00182108022f, 0.000447322265f},
    {2.21346545f, 3.88602639e-05f, -0.000479113456f, -0.000406975189f},
    {2.21261835f, -0.0021402922f, -0.00170003902f, -0.00163295481f},
    {2.20714498f, -0.0104392348f, -0.00659890333f, -0.0104884421f},
    {2.17961836f, -0.0551023707f, -0.0380642302f, 0.00141861662f},
    {2.08787036f, -0.126974985f, -0.0338083804f, 0.0127863633f},
    {1.93987346f, -0.156232655f, 0.00455070939f, 0.00223799655f},
    {1.79042947f, -0.140417248f, 0.0112646986f, -8.33092563e-05f},
    {1.66119361f, -0.118137769f, 0.0110147716f, -0.000674210663f},
    {1.55339646f, -0.0981308594f, 0.00899213925f, -0.00061331992f},
    {1.46364439f, -0.0819865465f, 0.00715217926f, -0.000498613983f},
    {1.38831139f, -0.0691780299f, 0.00565633737f, -0.000381748105f},
    {1.32440794f, -0.0590105951f, 0.00451109326f, -0.000291834061f},
    {1.2696166f, -0.0508639105f, 0.00363559113f, -0.000223767347f},
    {1.22216451f, -0.0442640297f, 0.00296428893f, -0.000173391585f},
    {1.18069136f, -0.0388556272f, 0.0024441143f, -0.000135789218f},
    {1.14414406f, -0.0343747661f, 0.00203674659f, -0.000107784581f},
};

// Buffer curve: 24 segments over [-6.8, 9].
const float kBufferSegments[24][4] = {
    {0.60178715f, 0.0582612604f, 0.005372304f, 0.000872794655f},
    {0.666293502f, 0.0716242492f, 0.00799068809f, 0.000380786805f},
    {0.746289253f, 0.0887479857f, 0.00913304836f, 0.00394426566f},
    {0.84811455f, 0.118846886f, 0.0209658463f, -0.0321211778f},
    {0.955806077f, 0.0644150376f, -0.0753976926f, 0.028783448f},
    {0.973606884f, -2.99956118e-05f, 0.0109526562f, -0.00524226809f},
    {0.979287267f, 0.00614851154f, -0.00477414858f, 0.00176967669f},
    {0.982431352f, 0.00190924481f, 0.000534881605f, -0.000356491102f},
    {0.984518945f, 0.00190953468f, -0.000534591672f, 0.000147176048f},
    {0.986041069f, 0.00128187961f, -9.30635069e-05f, -1.32308069e-05f},
    {0.987216651f, 0.00105606008f, -0.000132755929f, 2.09703558e-05f},
    {0.988160968f, 0.000853459351f, -6.98448566e-05f, -3.1804525e-06f},
    {0.988941371f, 0.000704228296f, -7.93862127e-05f, 3.43543288e-05f},
    {0.989600599f, 0.00064851885f, 2.36767701e-05f, -0.000105779327f},
    {0.990167022f, 0.000378534372f, -0.000293661229f, 0.000408620253f},
    {0.990660489f, 0.0010170727f, 0.000932199531f, -0.00151435309f},
    {0.991095424f, -0.00166158739f, -0.00361085963f, 0.00565946102f},
    {0.991482437f, 0.00809507631f, 0.0133675234f, -0.0211154874f},
    {0.991829515f, -0.0285163391f, -0.049978938f, 0.0121763768f},
    {0.925510645f, -0.0919450819f, -0.0134498077f, 0.00969583448f},
    {0.829811573f, -0.0897571966f, 0.0156376958f, -0.00364307826f},
    {0.752048969f, -0.0694110394f, 0.00470846053f, 0.000265909126f},
    {0.687612355f, -0.0591963902f, 0.00550618768f, -0.000575643382f},
    {0.633346498f, -0.0499109477f, 0.00377925765f, -0.00019526617f},
};

} // namespace

// Needs n of at least 1 and hi above lo. segmentScale turns a distance from low into segments: the
// diode curve has 32 / 6, about 5.33 per unit. The 16-byte alignment is required by the loads in
// polynomial.
InterpCubic<f32x4>::InterpCubic(const float (*coefficients)[4], int n, float lo, float hi, float below, float above,
                                float off)
    : segments(static_cast<Segment *>(::operator new[](sizeof(Segment) * n, std::align_val_t{16}))), segmentCount(n),
      low(lo), high(hi), slopeBelow(below), slopeAbove(above), offset(off), count(static_cast<float>(n)),
      lastSegment(static_cast<float>(n - 1)), segmentScale(static_cast<float>(n) / (hi - lo))
{
    for (int i = 0; i < n; ++i)
        segments[i] = {coefficients[i][0], coefficients[i][1], coefficients[i][2], coefficients[i][3]};
}

// Memory from the aligned form of new must go back with the same alignment. Copying is deleted, so
// one object owns the rows.
InterpCubic<f32x4>::~InterpCubic() { ::operator delete[](segments, std::align_val_t{16}); }

f32x4 InterpCubic<f32x4>::polynomial(const f32x4 &x, f32x4 &xc) const noexcept
{
    xc = clamp4(x, low, high);
    // u runs from 0 to n. At the diode's x = 3 it is 32, which has no row; the index is held at 31
    // and t becomes 1, the end of the last segment.
    const f32x4 u = (xc - low) * segmentScale;
    // The index stays inside the table whatever u holds (NaN included).
    auto i = kelmara::dsp::convert<int>(kelmara::dsp::min(u, lastSegment));
    // t is the position within the segment. At the diode's x = 0, u is 16 and t is 0, so the
    // result is that row's c0, 2.21346545, the curve's slope through the origin.
    const f32x4 t = u - kelmara::dsp::convert<float>(i);
    // Each lane's segment is one aligned row of four coefficients: load the
    // four rows and transpose them into one vector per coefficient.
    __m128 rows[4];
    for (int lane = 0; lane < 4; ++lane) {
        int k = i[lane];
        // An index outside the table would make the load below read beyond the allocation, so it
        // is bounded once more as an integer.
        k = k < 0 ? 0 : (k >= segmentCount ? segmentCount - 1 : k);
        // Reads c0 to c3 as one vector, which depends on Segment holding exactly these four floats
        // in this order at a 16-byte boundary.
        rows[lane] = _mm_load_ps(&segments[k].c0);
    }
    // Afterwards rows[0] holds c0 of all four lanes, rows[1] holds c1, and so on.
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
    const f32x4 c0{f32x4::Native(rows[0])}, c1{f32x4::Native(rows[1])}, c2{f32x4::Native(rows[2])},
        c3{f32x4::Native(rows[3])};
    // Equals c0 + c1 t + c2 t^2 + c3 t^3, grouped in pairs.
    return (c1 * t + c0) + t * t * (c3 * t + c2);
}

f32x4 InterpCubic<f32x4>::operator()(const f32x4 &x) const noexcept
{
    f32x4 poly;
    return valueAndPolynomial(x, poly);
}

f32x4 InterpCubic<f32x4>::valueAndPolynomial(const f32x4 &x, f32x4 &poly) const noexcept
{
    f32x4 xc;
    poly = polynomial(x, xc);
    // Both distances are 0 inside the range, so the tails add nothing there. For the diode at x =
    // 4, xc stays 3 and above is 1: 3 * 1.1117 + 0.6217 gives about 3.957.
    const f32x4 below = kelmara::dsp::min(x - low, f32x4(0.0f));
    const f32x4 above = kelmara::dsp::max(x - high, f32x4(0.0f));
    return below * slopeBelow + above * slopeAbove + offset + xc * poly;
}

// The curve is continuous only where a row's four coefficients sum to the c0 of the next: the last
// but one diode row sums to 1.144144, where the last begins.
template <>
const InterpCubic<f32x4> SallenK_MS2_Tables<f32x4>::diodeshaper(kDiodeSegments, 32, -3.0f, 3.0f, 0.618569732f,
                                                               0.621704221f, 0.0f);
// At x = 0 the product with xc vanishes and the offset -0.894385993 remains, which the stage
// constructor stores as bufferOffset. The tails are almost flat, so the curve runs from about
// -4.99 to 4.39, and these ends become the limits of node2 and node4.
template <>
const InterpCubic<f32x4> SallenK_MS2_Tables<f32x4>::buffershaper(kBufferSegments, 24, -6.80000019f, 9.0f,
                                                                -1.01926485e-8f, 1.58782332e-5f, -0.894385993f);

} // namespace Tessaly_Filters
