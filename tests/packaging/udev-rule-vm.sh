#!/bin/sh
# Inside the USB lab's VM (tests/usblab/usb-lab.sh): runs udev's rule engine on the gadget's
# /dev/usb/lp0 with the package's rule, for the family's strings and for strings of other
# printers, and checks that only the family's printer is tagged for the seated user.
#
#   udev-rule-vm.sh RULES_FILE
#
# The lab shares the host's root read-only, so the rule goes into /run/udev/rules.d, which udev
# reads as well. Exit 77 when the host has no udevadm.
rules=$1
command -v udevadm >/dev/null 2>&1 || { echo "SKIP: no udevadm on this machine (Debian package udev)"; exit 77; }
mkdir -p /run/udev/rules.d || exit 1

failures=0
# rule|manufacturer|product|expected: with or without the package's rule, the gadget reports the
# strings, udev's verdict must follow. The case without the rule shows that no other rule does it.
for row in "with|Tarvelin|wRT84|tagged" "with|Tarvelin|wRT84 Pro|tagged" "with|Tarvelin|wRT85|untagged" \
           "with|Other Maker|wRT84|untagged" "with|tarvelin|wRT84|untagged" \
           "without|Tarvelin|wRT84|untagged"; do
  with_rule=${row%%|*} rest=${row#*|}
  manufacturer=${rest%%|*} rest=${rest#*|}
  product=${rest%%|*} expected=${rest#*|}
  if [ "$with_rule" = with ]; then
    cp "$rules" /run/udev/rules.d/ || exit 1
  else
    rm -f "/run/udev/rules.d/$(basename "$rules")"
  fi
  sh "$USBLAB_DIR/gadget.sh" unplug
  i=0; while [ -e /sys/class/usbmisc/lp0 ] && [ $i -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
  printf '%s\n' "$manufacturer" > "$USBLAB_GADGET/strings/0x409/manufacturer"
  printf '%s\n' "$product" > "$USBLAB_GADGET/strings/0x409/product"
  sh "$USBLAB_DIR/gadget.sh" plug
  i=0; while [ ! -e /sys/class/usbmisc/lp0 ] && [ $i -lt 100 ]; do i=$((i + 1)); sleep 0.1; done
  usb_device=$(readlink -f /sys/class/usbmisc/lp0/device/..)
  seen="$(cat "$usb_device/manufacturer" 2>/dev/null) / $(cat "$usb_device/product" 2>/dev/null)"
  if [ "$seen" != "$manufacturer / $product" ]; then
    echo "FAIL: the gadget came back as \"$seen\", not \"$manufacturer / $product\""
    failures=$((failures + 1))
    continue
  fi
  # No udev daemon runs here to drop the device's record on unplug, and a stale record would bring
  # back the last case's tags.
  rm -f "/run/udev/data/c$(cat /sys/class/usbmisc/lp0/dev)"
  output=$(udevadm test --action=add /sys/class/usbmisc/lp0 2>&1)
  # The seat rules turn the tag into the access list: the tag and that step must both appear.
  if printf '%s\n' "$output" | grep -qE '^CURRENT_TAGS=.*:uaccess:' &&
     printf '%s\n' "$output" | grep -qx "run: 'uaccess'"; then
    verdict=tagged
  else
    verdict=untagged
  fi
  if [ "$verdict" = "$expected" ]; then
    echo "ok: $with_rule the rule, \"$manufacturer\" / \"$product\": $verdict"
  else
    echo "FAIL: $with_rule the rule, \"$manufacturer\" / \"$product\": $verdict, expected $expected"
    printf '%s\n' "$output" | tail -n 30
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] || exit 1
echo "udev rule: all cases as expected"
