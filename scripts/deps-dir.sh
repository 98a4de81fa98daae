#!/usr/bin/env bash
# Prints the cache folder that holds the fetched sources and the prebuilt SDL3 libraries.
echo "${CFT_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/cft-recomp-setup}"
