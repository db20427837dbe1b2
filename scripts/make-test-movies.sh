#!/usr/bin/env bash
# Makes the small movies the tests open through DirectShow, in build/testmovies (skipped when
# they are there already). Every frame of a clip shows its own frame number as a barcode of 16
# bars across the top half (bar i, from the left, is white when bit i is set), above a solid
# orange-red field, so a test can tell exactly which frame landed in a cell, which way up it is
# and whether the colour channels kept their order. Clips run 2 s at 25 frames a second unless
# named otherwise.
set -euo pipefail
dir=$(dirname "$0")
source "$dir/env.sh"
out=$BUILD/testmovies
# Bump when the set changes, so old sets are made again.
stamp=$out/.version-9
[ -e "$stamp" ] && exit 0
command -v ffmpeg >/dev/null || fail "ffmpeg is missing"
rm -rf "$out"
mkdir -p "$out"

bit="mod(floor(N/pow(2,floor(X*16/W))),2)"
frames() {
  local size=$1 seconds=${2:-2}
  echo "nullsrc=s=$size:r=25:d=$seconds,format=gbrp,geq=r='if(lt(Y,H/2),255*$bit,220)':g='if(lt(Y,H/2),255*$bit,90)':b='if(lt(Y,H/2),255*$bit,30)',format=yuv420p"
}
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# Long key-frame distances and B-frames make the decoder work for exact seeks.
ff -f lavfi -i "$(frames 352x198)" -c:v mpeg4 -vtag XVID -q:v 3 -g 250 "$out/bars352.avi"
ff -f lavfi -i "$(frames 320x240)" -c:v libx264 -preset veryfast -g 250 -bf 3 "$out/bars320.mp4"
ff -f lavfi -i "$(frames 352x198)" -c:v libx264 -preset veryfast -g 250 -bf 3 "$out/bars352.mkv"
ff -f lavfi -i "$(frames 320x240)" -c:v wmv2 -q:v 3 -g 250 "$out/bars320.wmv"
ff -f lavfi -i "$(frames 176x320)" -c:v mpeg4 -vtag XVID -q:v 3 -g 250 "$out/portrait.avi"
# An MPEG-1 program stream, whose seeking the platform may do only to the nearest key frame.
ff -f lavfi -i "$(frames 352x198)" -c:v mpeg1video -q:v 3 -g 12 "$out/bars352.mpg"
# Video with a sound track, which the graph must render too.
ff -f lavfi -i "$(frames 320x240)" -f lavfi -i "sine=f=440:d=2" -c:v mpeg4 -vtag XVID -q:v 3 \
  -c:a pcm_s16le -shortest "$out/withsound.avi"
# Sound only, and a file that is no movie at all.
ff -f lavfi -i "sine=f=440:d=2" -c:a pcm_s16le "$out/tone.wav"
# Sound only in a transport stream, which DirectShow cannot open: only the libraries can tell
# that it holds no video.
ff -f lavfi -i "sine=f=440:d=1" -c:a mp2 -b:a 64k "$out/tone.ts"
echo "This is a text file, not a movie." >"$out/notmovie.avi"
# A subtitle track that nothing in the graph can show: the graph renders only in part.
printf '1\n00:00:00,000 --> 00:00:01,500\nsubtitle\n' >"$out/subtitle.srt"
ff -f lavfi -i "$(frames 320x240)" -i "$out/subtitle.srt" -c:v mpeg4 -q:v 3 -c:s srt \
  "$out/subtitled.mkv"
rm -f "$out/subtitle.srt"
# Containers DirectShow under Wine opens late or not at all: MPEG transport streams (which start
# at 1.4 s in their own clock), one in 192-byte M2TS packets, one whose 33-bit clock wraps a
# second into the clip, and an MPEG-2 program stream with open GOPs and B-frames; HEVC in MP4
# and VP9 in WebM besides.
ff -f lavfi -i "$(frames 352x198)" -c:v mpeg2video -q:v 3 -g 15 -bf 2 "$out/mpeg2.ts"
ff -f lavfi -i "$(frames 320x240)" -c:v libx264 -preset veryfast -g 25 -bf 3 "$out/h264.ts"
ff -f lavfi -i "$(frames 320x240)" -c:v libx264 -preset veryfast -g 25 -bf 3 -f mpegts \
  -mpegts_m2ts_mode 1 "$out/h264.m2ts"
ff -f lavfi -i "$(frames 320x240)" -c:v libx264 -preset veryfast -g 25 -bf 3 \
  -output_ts_offset 95441.24 "$out/wrap.ts"
ff -f lavfi -i "$(frames 352x198)" -c:v mpeg2video -q:v 3 -g 15 -bf 2 -f vob "$out/mpeg2.vob"
ff -f lavfi -i "$(frames 320x240)" -c:v libx265 -preset veryfast -x265-params log-level=error:keyint=50:bframes=3 \
  -tag:v hvc1 "$out/hevc.mp4"
ff -f lavfi -i "$(frames 320x240)" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 50 "$out/vp9.webm"
# Pictures of many colours, for comparing the two engines' conversions byte for byte: HD
# without colour information (taken as BT.709), SD marked BT.709, and VP9 of odd size. Full
# range and interlaced H.264 are converted otherwise by the platform.
colours() { echo "testsrc2=s=$1:r=25:d=2"; }
ff -f lavfi -i "$(colours 1280x720)" -c:v libx264 -preset veryfast -g 50 -bf 3 "$out/colours720.mp4"
ff -f lavfi -i "$(colours 320x240)" -c:v libx264 -preset veryfast -g 50 -bf 3 -colorspace bt709 \
  -color_primaries bt709 -color_trc bt709 "$out/colours709.mkv"
ff -f lavfi -i "$(colours 322x242),format=yuv444p,crop=321:241,format=yuv420p" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 50 "$out/odd.webm"
ff -f lavfi -i "$(colours 320x240)" -c:v libx264 -preset veryfast -pix_fmt yuvj420p "$out/fullrange.mp4"
ff -f lavfi -i "$(colours 320x240)" -c:v libx264 -preset veryfast -flags +ildct+ilme \
  -x264opts interlaced=1 "$out/interlaced.mp4"
# Interlaced MPEG-4 part 2, whose stream does not say so until a frame is decoded.
ff -f lavfi -i "$(frames 320x240)" -c:v mpeg4 -vtag XVID -q:v 3 -flags +ildct+ilme -top 1 \
  "$out/interlaced.avi"
# Twenty seconds with a key frame every second: a sheet's moments lie between key frames, so the
# libraries read them ahead through two decoders (interlaced: until the first frame says so).
ff -f lavfi -i "$(frames 320x240 20)" -c:v libx264 -preset veryfast -g 25 -bf 3 "$out/keys.mp4"
ff -f lavfi -i "$(frames 320x240 20)" -c:v mpeg4 -vtag XVID -q:v 3 -g 25 -flags +ildct+ilme -top 1 \
  "$out/keys-interlaced.avi"
touch "$stamp"
