#!/usr/bin/env bash
# Writes nimbo-server's sample cross-promotion content into DIR (default build/sample-content):
#   DIR/cross_promotion.json   the promotion list: an interstitial, a boot, an ambient and a banner location
#   DIR/media/promo_drop.mp4   2 s of H.264 (MP4), 640 × 360 at 30 fps, made from ffmpeg's test pattern
#   DIR/media/promo_smash.webm 2 s of VP9 (WebM), 640 × 360 at 30 fps
#   DIR/media/promo_still.png  a still image (the backup image of every promotion)
# Video addresses in the list are relative: the client resolves them against the server's "/content/" path.
# Idempotent: files already present are kept (pass --force to make them again). Each file is written under a
# temporary name and renamed, so runs racing each other (parallel tests) never see half a file.
set -euo pipefail
force=0
if [ "${1:-}" = "--force" ]; then force=1; shift; fi
dir="${1:-$(dirname "$0")/../build/sample-content}"
mkdir -p "$dir/media"

render() {  # make FILE ffmpeg-arguments...: runs ffmpeg into a temporary name, then renames
  local out="$dir/media/$1"; shift
  if [ "$force" = 0 ] && [ -s "$out" ]; then return; fi
  local tmp="$out.$$.tmp.${out##*.}"  # unique per run: concurrent runs never share a file
  ffmpeg -nostdin -loglevel error -y "$@" "$tmp"
  mv -f "$tmp" "$out"
}

render promo_drop.mp4 -f lavfi -i "testsrc=size=640x360:rate=30:duration=2" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart -f mp4
render promo_smash.webm -f lavfi -i "testsrc2=size=640x360:rate=30:duration=2" \
  -c:v libvpx-vp9 -b:v 300k -deadline realtime -cpu-used 8 -pix_fmt yuv420p -f webm
render promo_still.png -f lavfi -i "smptebars=size=640x360" -frames:v 1 -f image2 -c:v png

list="$dir/cross_promotion.json"
if [ "$force" = 1 ] || [ ! -s "$list" ]; then
  cat >"$list.$$.tmp" <<'JSON'
{
  "locations": [
    {"object_id": "loc-interstitial", "name": "Interstitial", "mute": true, "show_ads": true, "daily_reset": false,
     "custom_settings": {"adsBeforeFirst": 1, "adsBetween": 1, "minimumAdsBeforePerSession": 0, "coolDown": 0,
                         "delayBeforeClose": 2000, "loopList": true}},
    {"object_id": "loc-boot", "name": "Boot", "mute": true, "show_ads": true, "daily_reset": false,
     "custom_settings": {"bootsBeforeFirst": 1, "bootsBetween": 1, "delayBeforeClose": 2000, "loopList": true}},
    {"object_id": "loc-ambient", "name": "Ambient", "mute": true, "show_ads": true, "daily_reset": false,
     "custom_settings": {"bootsBeforeFirst": 0, "bootsBetween": 0, "timeBefore": 0, "loopList": true}},
    {"object_id": "loc-banner", "name": "Banner", "mute": true, "show_ads": true, "daily_reset": false,
     "custom_settings": {"adsBeforeFirst": 0, "adsBetween": 0, "loopList": true}}
  ],
  "ads": [
    {"object_id": "ad-inter-1", "location_id": "loc-interstitial", "name": "Drop Deluxe", "ad_index": 0,
     "video_url": "promo_drop.mp4", "loop_count": 0, "status": "active",
     "actioned_url": "https://play.google.com/store/apps/details?id=com.example.dropdeluxe",
     "backup_image_url": "promo_still.png", "timer_ms": 3000},
    {"object_id": "ad-inter-2", "location_id": "loc-interstitial", "name": "Smash Party", "ad_index": 1,
     "video_url": "promo_smash.webm", "loop_count": 0, "status": "active",
     "actioned_url": "market://details?id=com.example.smashparty",
     "backup_image_url": "promo_still.png", "timer_ms": 3000},
    {"object_id": "ad-boot-1", "location_id": "loc-boot", "name": "Smash Party", "ad_index": 0,
     "video_url": "promo_smash.webm", "loop_count": 0, "status": "active",
     "actioned_url": "market://details?id=com.example.smashparty",
     "backup_image_url": "promo_still.png", "timer_ms": 3000},
    {"object_id": "ad-ambient-1", "location_id": "loc-ambient", "name": "Drop Deluxe", "ad_index": 0,
     "video_url": "promo_drop.mp4", "loop_count": -1, "status": "active",
     "actioned_url": "https://play.google.com/store/apps/details?id=com.example.dropdeluxe",
     "backup_image_url": "promo_still.png", "timer_ms": 3000},
    {"object_id": "ad-banner-1", "location_id": "loc-banner", "name": "Drop Deluxe", "ad_index": 0,
     "video_url": "", "loop_count": 0, "status": "active",
     "actioned_url": "https://play.google.com/store/apps/details?id=com.example.dropdeluxe",
     "backup_image_url": "promo_still.png", "timer_ms": 5000}
  ]
}
JSON
  mv -f "$list.$$.tmp" "$list"
fi
echo "$dir"
