// hlsl-header: compiles one HLSL file with vkd3d-shader into a C header of bytecode, in the layout the shader
// compiler of the Windows SDK writes with /Fh, so that SDL's Direct3D renderers include it unchanged.
//
//   hlsl-header <profile> <variable> <input.hlsl> <output.h>
//
// Profiles ps_2_0 / vs_2_0 and the like give Direct3D 9 bytecode; everything else gives DXBC. Included files are
// opened relative to the working directory, so run it in the shader's folder. Built by scripts/fetch-deps.sh.
#include <vkd3d_shader.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// The library's debug channel reads its switches from the variable each program that links it names.
extern "C" const char* const vkd3d_dbg_env_name = "VKD3D_SHADER_DEBUG";

namespace {

bool is_direct3d9_profile(const std::string& profile) {
    return profile.size() >= 4 && profile[2] == '_' && (profile[3] == '2' || profile[3] == '3');
}

bool write_header(const std::string& path, const std::string& variable, const vkd3d_shader_code& code) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const auto* bytes = static_cast<const unsigned char*>(code.code);
    std::fprintf(out, "// Compiled by hlsl-header (%s).\n", vkd3d_shader_get_version(nullptr, nullptr));
    std::fprintf(out, "const BYTE %s[] =\n{", variable.c_str());
    for (size_t i = 0; i < code.size; ++i) {
        std::fprintf(out, "%s%3u%s", i % 12 == 0 ? "\n    " : " ", bytes[i], i + 1 < code.size ? "," : "");
    }
    std::fprintf(out, "\n};\n");
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: hlsl-header <profile> <variable> <input.hlsl> <output.h>\n");
        return 2;
    }
    const std::string profile = argv[1];
    const std::string variable = argv[2];
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hlsl-header: cannot read %s\n", argv[3]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    vkd3d_shader_hlsl_source_info hlsl{};
    hlsl.type = VKD3D_SHADER_STRUCTURE_TYPE_HLSL_SOURCE_INFO;
    hlsl.entry_point = "main";
    hlsl.profile = profile.c_str();

    vkd3d_shader_compile_info info{};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.next = &hlsl;
    info.source.code = source.data();
    info.source.size = source.size();
    info.source_type = VKD3D_SHADER_SOURCE_HLSL;
    info.target_type =
        is_direct3d9_profile(profile) ? VKD3D_SHADER_TARGET_D3D_BYTECODE : VKD3D_SHADER_TARGET_DXBC_TPF;
    info.log_level = VKD3D_SHADER_LOG_WARNING;
    info.source_name = argv[3];

    vkd3d_shader_code out{};
    char* messages = nullptr;
    const int result = vkd3d_shader_compile(&info, &out, &messages);
    if (messages && *messages) std::fputs(messages, stderr);
    vkd3d_shader_free_messages(messages);
    if (result < 0) {
        std::fprintf(stderr, "hlsl-header: %s did not compile (%d)\n", argv[3], result);
        return 1;
    }
    const bool written = write_header(argv[4], variable, out);
    vkd3d_shader_free_shader_code(&out);
    if (!written) {
        std::fprintf(stderr, "hlsl-header: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
