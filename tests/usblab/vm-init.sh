#!/bin/sh
# /init of the lab's VM: loads the USB and 9p modules, plugs in the printer gadget, runs the
# printer side and the command in the host's root file system, then powers off.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules/order); do insmod /modules/$module.ko; done
mount -t configfs configfs /sys/kernel/config

fail() { echo "USBLAB-SETUP-FAILED: $*"; poweroff -f; }

mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144 hostroot /host || fail "host share"
# The host's /tmp stays visible (a build tree may live there); writable temporary space is
# under /run instead, through TMPDIR.
for place in run var/tmp; do mount -t tmpfs tmpfs /host/$place; done
mkdir -p /host/run/tmp /host/run/xdg
chmod 1777 /host/run/tmp
chmod 700 /host/run/xdg
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t configfs configfs /host/sys/kernel/config
mount -t devtmpfs devtmpfs /host/dev
mkdir -p /host/dev/pts /host/dev/shm
mount -t tmpfs tmpfs /host/dev/shm
mkdir -p /host$usblab_dir
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 usblab /host$usblab_dir || fail "run share"
run=/host$usblab_dir

G=/sys/kernel/config/usb_gadget/p1
mkdir -p $G
echo 0x1d6b > $G/idVendor
echo 0x0104 > $G/idProduct
mkdir -p $G/strings/0x409
echo Tarvelin > $G/strings/0x409/manufacturer
echo wRT84 > $G/strings/0x409/product
mkdir -p $G/functions/printer.usb0
cat $run/device-id > $G/functions/printer.usb0/pnp_string
echo 10 > $G/functions/printer.usb0/q_len
mkdir -p $G/configs/c.1
ln -s $G/functions/printer.usb0 $G/configs/c.1/
UDC=$(ls /sys/class/udc | head -n 1)
[ -n "$UDC" ] || fail "no UDC"
echo $UDC > $G/UDC
i=0
while [ ! -e /dev/usb/lp0 ] || [ ! -e /dev/g_printer0 ]; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "no /dev/usb/lp0"; sleep 0.1
done

export USBLAB_GADGET=$G USBLAB_UDC=$UDC USBLAB_DIR=$usblab_dir HOME=/run/tmp TMPDIR=/run/tmp XDG_RUNTIME_DIR=/run/xdg
if [ -f $run/printer.sh ]; then
  chroot /host /bin/sh $usblab_dir/printer.sh > $run/printer.log 2>&1 &
  sleep 0.5
fi
chroot /host /bin/sh $usblab_dir/command.sh > $run/output 2>&1
echo $? > $run/status
sync
poweroff -f
