#!/usr/bin/env bash
# Installs the Debian packages the project needs, fetches the SDL3 and Dear ImGui source packages (and, for the
# Windows build's Direct3D shaders, Wine's, whose vkd3d-shader compiles HLSL) with apt's own client, and builds SDL3
# as static libraries for Linux and for Windows (mingw-w64).
# Idempotent: everything lands in a cache folder outside the clone and is reused on the next run.
#
#   scripts/fetch-deps.sh [--no-install] [--linux-only]
#
# The cache folder is $CFT_DEPS_DIR, else $XDG_CACHE_HOME/cft-recomp-setup, else ~/.cache/cft-recomp-setup.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
install_packages=1
targets=(linux windows)
for arg in "$@"; do
  case "$arg" in
    --no-install) install_packages=0 ;;
    --linux-only) targets=(linux) ;;
    *) echo "fetch-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

cache=$("$here/deps-dir.sh")
mkdir -p "$cache"
jobs=$(nproc 2>/dev/null || echo 2)
say() { printf 'fetch-deps: %s\n' "$*" >&2; }
warn() { printf 'fetch-deps: warning: %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- Debian packages ------------------------------------------------------------------------------------------
if [ "$install_packages" -eq 1 ]; then
  mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/apt-packages.txt")
  missing=()
  for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # The fuzzers' runtime belongs to the installed default clang, whose major version is in the package's name.
  clang_major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
  if [ -n "$clang_major" ]; then
    runtime="libclang-rt-$clang_major-dev"
    status=$(dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null || true)
    if [ "$status" != "install ok installed" ]; then
      say "installing $runtime"
      [ ${#missing[@]} -gt 0 ] || as_root apt-get update -qq
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$runtime"
    fi
  fi
fi

# --- Source packages --------------------------------------------------------------------------------------------
# The mirror is whatever the machine's apt already uses for Debian's main archive; only the suites differ.
mirror_uri() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  apt-cache policy 2>/dev/null | awk -v c="$codename" '
    $3 == c "/main" && exact == "" { exact = $2 }
    $3 ~ /\/main$/ && $3 !~ /security/ && first == "" { first = $2 }
    END { print (exact != "" ? exact : first) }'
}

apt_dir="$cache/apt"
apt_opts=()
prepare_apt() {
  [ ${#apt_opts[@]} -eq 0 ] || return 0
  local uri keyring=/usr/share/keyrings/debian-archive-keyring.gpg _name suite _ver
  uri=$(mirror_uri)
  [ -n "$uri" ] || { echo "fetch-deps: no Debian mirror found in the machine's apt configuration" >&2; exit 1; }
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : > "$apt_dir/sources.list"
  while read -r _name suite _ver; do
    echo "deb-src [signed-by=$keyring] $uri $suite main" >> "$apt_dir/sources.list"
  done < <(grep -v -E '^\s*(#|$)' "$here/deps.lock")
  sort -u -o "$apt_dir/sources.list" "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root)
  say "updating the private source lists"
  apt-get "${apt_opts[@]}" update -qq
}

# Prints the directory holding the unpacked source of package $1 at $3 (suite $2), fetching it when needed.
# Further arguments unpack only those folders of the source tree.
fetch_source() {
  local pkg=$1 suite=$2 ver=$3 dl="$cache/downloads" stamp
  shift 3
  local only=("$@")
  mkdir -p "$dl"
  stamp="$cache/src/$pkg-$ver.ok"
  if [ ! -f "$stamp" ]; then
    prepare_apt
    if ! (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$ver" >&2); then
      warn "$pkg $ver is no longer in $suite; using the suite's newest"
      (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg/$suite" >&2)
      ver=$(ls "$dl"/"$pkg"_*.dsc | sed -E "s|.*/${pkg}_||; s|\.dsc$||" | sort -V | tail -n 1)
      say "$pkg: using $ver; record it in scripts/deps.lock"
      stamp="$cache/src/$pkg-$ver.ok"
    fi
    local upstream=${ver%-*} tarball
    tarball=$(ls "$dl"/"${pkg}_${upstream}".orig.tar.* | head -n 1)
    rm -rf "$cache/src/$pkg-$ver"
    mkdir -p "$cache/src/$pkg-$ver"
    if [ ${#only[@]} -gt 0 ]; then
      tar -xf "$tarball" -C "$cache/src/$pkg-$ver" --strip-components=1 --wildcards "${only[@]/#/*/}"
    else
      tar -xf "$tarball" -C "$cache/src/$pkg-$ver" --strip-components=1
    fi
    echo "$ver" > "$stamp"
  fi
  echo "$cache/src/$pkg-$(cat "$stamp")"
}

sdl_src=""
imgui_src=""
wine_src=""
sdl_ver=""
imgui_ver=""
while read -r name suite ver; do
  case "$name" in
    libsdl3) sdl_src=$(fetch_source "$name" "$suite" "$ver"); sdl_ver=$(basename "$sdl_src") ;;
    imgui) imgui_src=$(fetch_source "$name" "$suite" "$ver"); imgui_ver=$(basename "$imgui_src") ;;
    wine) if [[ " ${targets[*]} " == *" windows "* ]]; then
            wine_src=$(fetch_source "$name" "$suite" "$ver" libs/vkd3d include/wine)
          fi ;;
  esac
done < <(grep -v -E '^\s*(#|$)' "$here/deps.lock")

# --- HLSL compiler for SDL's Direct3D shaders -------------------------------------------------------------------
# Debian's SDL3 source has the Direct3D shaders as HLSL only. vkd3d-shader compiles HLSL to DXBC; the copy used here is
# the one in Wine's Debian source (libs/vkd3d), built with mingw-w64 the way Wine builds it, with our small driver
# tools/hlsl-header, and run under Wine. Its build and the compiled headers are kept in the cache.
run_windows_tool() {
  # No lingering Wine server: the prefix goes once the shaders are compiled.
  CFT_WINE_PREFIX="$cache/wine-tools" CFT_WINE_LINGER=0 "$here/../tests/wine/wine-run.sh" "$@"
}

build_hlsl_compiler() {
  local vk="$wine_src/libs/vkd3d" driver="$here/../tools/hlsl-header/hlsl_header.cpp"
  local out="$cache/hlsl-header-${wine_src##*/}" recipe
  recipe=$(sha256sum "$driver" | cut -c1-16)
  [ "$(cat "$out/.ok" 2>/dev/null)" = "$recipe" ] && { echo "$out/hlsl-header.exe"; return; }
  say "building the HLSL compiler (vkd3d-shader of ${wine_src##*/})"
  rm -rf "$out" && mkdir -p "$out/gen" "$out/obj"
  local s="$vk/libs/vkd3d-shader" g
  for g in hlsl preproc; do
    bison -Wno-other -o "$out/gen/$g.tab.c" --defines="$out/gen/$g.tab.h" "$s/$g.y" >&2
    flex -o "$out/gen/$g.yy.c" "$s/$g.l"
  done
  # blob.c is the COM blob of the Direct3D compiler API, not needed here. Including d3dx9shader.h first keeps mingw's
  # Direct3D 9 math headers away from the library's NONAMELESSUNION.
  printf '%s\n' "$vk"/libs/vkd3d-common/{debug,error,memory,utf8}.c "$s"/*.c "$out"/gen/*.c \
    | xargs -P "$jobs" -I{} sh -c 'x86_64-w64-mingw32-gcc -O2 -std=gnu11 -w -DLIBVKD3D_SHADER_SOURCE \
        -include d3dx9shader.h -I"$1" -I"$1/include" -I"$1/include/private" -I"$2" -I"$3/gen" -I"$4/include" \
        -c "{}" -o "$3/obj/$(basename "{}" .c).o"' _ "$vk" "$s" "$out" "$wine_src" \
    || { echo "fetch-deps: vkd3d-shader did not build" >&2; exit 1; }
  x86_64-w64-mingw32-g++ -O2 -std=c++17 -Wall -I"$vk/include" -c "$driver" -o "$out/obj/hlsl_header.obj"
  x86_64-w64-mingw32-g++ -static -o "$out/hlsl-header.exe" "$out"/obj/*.obj "$out"/obj/*.o
  rm -rf "$out/gen" "$out/obj"
  echo "$recipe" > "$out/.ok"
  echo "$out/hlsl-header.exe"
}

# Writes the headers SDL's Direct3D 11 renderer includes, with the profiles of SDL's compile_shaders.bat. (Its
# Direct3D 9 shader needs sampler lowering that this vkd3d-shader does not have yet, so Direct3D 9 stays off.)
compile_sdl_shaders() {
  local compiler=$1 dir="$sdl_src/src/render/direct3d11" stamp="$sdl_src/src/render/direct3d11/.compiled" line
  [ "$(cat "$stamp" 2>/dev/null)" = "$compiler" ] && return 0
  say "compiling SDL's Direct3D 11 shaders"
  while read -r line; do
    set -- $line # fxc /T <profile> /Fh <header> <source>
    [ "${1:-}" = fxc ] || continue
    (cd "$dir" && run_windows_tool "$compiler" "$3" g_main "$6" "$5") \
      || { echo "fetch-deps: $6 did not compile" >&2; exit 1; }
  done < <(tr -d '\r' < "$dir/compile_shaders.bat")
  echo "$compiler" > "$stamp"
  WINEPREFIX="$cache/wine-tools" wineserver -w 2> /dev/null || true # it saves the prefix as it ends
  rm -rf "$cache/wine-tools" "$cache/wine-tools.lock"
}

# --- SDL3, static ---------------------------------------------------------------------------------------------
sdl_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST_LIBRARY=OFF
  -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF -DSDL_AUDIO=OFF -DSDL_CAMERA=OFF -DSDL_GPU=OFF
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_RENDER_GPU=OFF -DSDL_RENDER_VULKAN=OFF -DSDL_VULKAN=OFF)

sdl_prefix() {
  case "$1" in
    linux) echo "$cache/sdl3-linux-${sdl_ver#libsdl3-}" ;;
    windows) echo "$cache/sdl3-windows-${sdl_ver#libsdl3-}-d3d11" ;;
  esac
}

build_sdl() {
  local target=$1 prefix extra=()
  prefix=$(sdl_prefix "$target")
  [ -f "$prefix/.ok" ] && { echo "$prefix"; return; }
  case "$target" in
    linux) extra=(-DCMAKE_POSITION_INDEPENDENT_CODE=ON) ;;
    windows)
      # Direct3D 11 first, then OpenGL and the software renderer, in SDL's own order.
      extra=(-DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" -DSDL_RENDER_D3D=OFF
        -DSDL_RENDER_D3D11=ON -DSDL_RENDER_D3D12=OFF -DSDL_LIBC=ON) ;;
  esac
  if [ "$target" = windows ]; then
    local compiler
    compiler=$(build_hlsl_compiler)
    compile_sdl_shaders "$compiler"
  fi
  say "building SDL3 for $target"
  rm -rf "$cache/build-sdl3-$target"
  cmake -S "$sdl_src" -B "$cache/build-sdl3-$target" "${sdl_common[@]}" "${extra[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" > "$cache/build-sdl3-$target.log" 2>&1 \
    || { tail -n 40 "$cache/build-sdl3-$target.log" >&2; exit 1; }
  cmake --build "$cache/build-sdl3-$target" -j "$jobs" >> "$cache/build-sdl3-$target.log" 2>&1 \
    || { tail -n 40 "$cache/build-sdl3-$target.log" >&2; exit 1; }
  cmake --install "$cache/build-sdl3-$target" >> "$cache/build-sdl3-$target.log" 2>&1
  rm -rf "$cache/build-sdl3-$target"
  touch "$prefix/.ok"
  echo "$prefix"
}

{
  echo "# Written by scripts/fetch-deps.sh; read by CMakeLists.txt."
  echo "set(CFT_IMGUI_DIR \"$imgui_src\")"
  echo "set(CFT_IMGUI_PACKAGE \"${imgui_ver}\")"
  echo "set(CFT_SDL3_PACKAGE \"${sdl_ver}\")"
} > "$cache/deps.cmake.tmp"
for t in "${targets[@]}"; do build_sdl "$t" > /dev/null; done
for t in linux windows; do
  prefix=$(sdl_prefix "$t")
  [ -f "$prefix/.ok" ] && echo "set(CFT_SDL3_PREFIX_${t^^} \"$prefix\")" >> "$cache/deps.cmake.tmp"
done
mv "$cache/deps.cmake.tmp" "$cache/deps.cmake"
say "ready: $sdl_ver, $imgui_ver in $cache"
