#!/bin/sh
# Inside the lab's VM: unplug or plug the printer gadget (unbind or bind it to the controller).
case "$1" in
  unplug) echo "" > "$USBLAB_GADGET/UDC" ;;
  plug) echo "$USBLAB_UDC" > "$USBLAB_GADGET/UDC" ;;
  *) echo "usage: gadget.sh unplug|plug" >&2; exit 2 ;;
esac
