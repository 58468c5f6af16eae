#pragma once

// The synthesizer device's enumerated parameters and the names the
// inspector shows for their values, index 0 first.

#include <string>
#include <vector>

namespace orv::kel::veltra {

enum class oscillator_type : int {};
enum class modulation_sources : int {};
enum class envelope2_mode : int {};
enum class voice_mode : int {};
enum class voice_counts : int {};
enum class lfo_shapes : int {};
enum class mod_matrix_target : int {};

const std::vector<std::string> &oscillator_type_names();
const std::vector<std::string> &modulation_sources_names();
const std::vector<std::string> &envelope2_mode_names();
const std::vector<std::string> &voice_mode_names();
const std::vector<std::string> &voice_count_names();
const std::vector<std::string> &lfo_shape_names();
const std::vector<std::string> &mod_matrix_target_names();

} // namespace orv::kel::veltra
