#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses it as an integrator would,
# with nothing of the source or build tree: the C host compiled against the
# installed header through pkg-config and through find_package(Brisela), run
# on the installed plug-in; the installed brisela command with its default
# voice and manual page. Then the Debian packages of the build, unpacked into
# a scratch root, run brisela --version from there.
#   install_test.sh BUILD_DIR C_HOST_SOURCE UNIT_DB
set -euo pipefail
build="$1" host_src="$2" unit_db="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
expected="b e j n - t j u1 - n o"

echo "== cmake --install into a scratch prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cp "$host_src" "$scratch/c_host.c"   # the host's source, alone
pc_dir="$(dirname "$(find "$prefix" -name brisela.pc)")"

echo "== the C host through pkg-config"
export PKG_CONFIG_PATH="$pc_dir"
pkg-config --exists --print-errors brisela
test "$(pkg-config --modversion brisela)" = "$(grep -o '"[0-9.]*"' "$prefix/include/brisela/version.h" | tr -d '"')"
plugin="$(pkg-config --variable=plugin brisela)"
test -f "$plugin"
cc -std=c11 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags brisela) "$scratch/c_host.c" -ldl -o "$scratch/host_pc"
"$scratch/host_pc" "$plugin" "$unit_db" 21 "$expected"

echo "== the C host through find_package(Brisela)"
mkdir -p "$scratch/cmake_host"
cat >"$scratch/cmake_host/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(host C)
find_package(Brisela 1 REQUIRED)
add_executable(host ../c_host.c)
set_target_properties(host PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF)
target_compile_options(host PRIVATE -Wall -Wextra -pedantic -Werror)
target_link_libraries(host PRIVATE Brisela::headers ${CMAKE_DL_LIBS})
file(GENERATE OUTPUT plugin_path.txt CONTENT "$<TARGET_FILE:Brisela::plugin>")
CMAKE
cmake -S "$scratch/cmake_host" -B "$scratch/cmake_host/b" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cmake_host/b" >/dev/null
"$scratch/cmake_host/b/host" "$(cat "$scratch/cmake_host/b/plugin_path.txt")" "$unit_db" 21 "$expected"

echo "== the installed brisela command"
"$prefix/bin/brisela" --version | grep -q "^brisela [0-9]"
"$prefix/bin/brisela" words "21" | grep -q "veintiuno"
"$prefix/bin/brisela" info | grep -q "vox_es_brisela"
test -f "$prefix/share/man/man1/brisela.1"
test -f "$prefix/share/doc/brisela/LICENSE"

echo "== Debian packages, unpacked into a scratch root"
(cd "$build" && cpack -G DEB -B "$scratch/debs" >/dev/null)
root="$scratch/root"
mkdir -p "$root"
count=0
for deb in "$scratch"/debs/*.deb; do
  dpkg-deb --info "$deb" >/dev/null
  dpkg -x "$deb" "$root"
  count=$((count + 1))
done
test "$count" = 3
"$root/usr/bin/brisela" --version | grep -q "^brisela [0-9]"
"$root/usr/bin/brisela" words "21" | grep -q "veintiuno"
echo "install test: ok ($count packages)"
