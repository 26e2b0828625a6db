#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of the tree (code, build files, scripts, the
# manual's source and its stylesheet) does not name its licence in an SPDX
# line near its top.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
status=0
count=0
while IFS= read -r file; do
    count=$((count + 1))
    if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
        echo "licence check: $file has no SPDX line" >&2
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h' '*.c' '*.py' '*.sh' '*.cmake' '*CMakeLists.txt' '*.supp' \
    '*.desktop' '*.rst' '*.css' '.ci/run')
echo "licence check: $count files"
exit "$status"
