# SPDX-License-Identifier: GPL-3.0-or-later
"""Hamlib's own Python client (Debian's python3-hamlib) against a NET rigctl server.

    /usr/bin/python3 hamlibClient.py HOST:PORT CALL[=VALUE]...

Opens rig model 2 (NET rigctl) at HOST:PORT, makes the calls in order, prints one
line for each (the call, what it returned, the error status) and closes.
"""
import sys

import Hamlib

Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
rig = Hamlib.Rig(Hamlib.RIG_MODEL_NETRIGCTL)
rig.set_conf("rig_pathname", sys.argv[1])
rig.set_conf("timeout", "3000")
rig.set_conf("retry", "0")
rig.open()
print("open", rig.error_status)

current = Hamlib.RIG_VFO_CURR
calls = {
    "get_freq": lambda value: rig.get_freq(),
    "set_freq": lambda value: rig.set_freq(current, float(value)),
    "get_mode": lambda value: rig.get_mode(),
    "set_mode": lambda value: rig.set_mode(Hamlib.RIG_MODE_AM, int(value)),
    "get_ptt": lambda value: rig.get_ptt(),
    "set_ptt": lambda value: rig.set_ptt(current, int(value)),
    "get_mem": lambda value: rig.get_mem(),
    "set_mem": lambda value: rig.set_mem(current, int(value)),
    "get_vfo": lambda value: Hamlib.rig_strvfo(rig.get_vfo()),
    "get_dcd": lambda value: rig.get_dcd(),
}
for call in sys.argv[2:]:
    name, _, value = call.partition("=")
    print(name, calls[name](value), rig.error_status)
rig.close()
