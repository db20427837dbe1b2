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
stamp=$out/.version-25
[ -e "$stamp" ] && exit 0
command -v ffmpeg >/dev/null || fail "ffmpeg is missing"
rm -rf "$out"
mkdir -p "$out"

bit="mod(floor(N/pow(2,floor(X*16/W))),2)"
frames() {
  local size=$1 seconds=${2:-2}
  echo "nullsrc=s=$size:r=25:d=$seconds,format=gbrp,geq=r='if(lt(Y,H/2),255*$bit,220)':g='if(lt(Y,H/2),255*$bit,90)':b='if(lt(Y,H/2),255*$bit,30)',format=yuv420p"
}
# The same bytes on every machine: one thread per encoder (x264, x265, libvpx, libaom and MPEG-2
# write other bytes with another thread count, and ffmpeg takes its count from the cores), and
# no date or random segment id from the Matroska muxer.
ff() {
  ffmpeg -hide_banner -loglevel error -nostdin -y -filter_threads 1 "${@:1:$#-1}" \
    -threads 1 -fflags +bitexact "${@: -1}"
}
# x265 takes only its frame threads from -threads; its pool would still be sized by the machine,
# and where it gets none it writes another bitstream (no wavefronts). So: no pool at all.
x265_serial=pools=none:frame-threads=1:wpp=0:lookahead-slices=0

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
ff -f lavfi -i "$(frames 320x240)" -c:v libx265 -preset veryfast -x265-params log-level=error:$x265_serial:keyint=50:bframes=3 \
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
# AV1 (libaom at its fastest, with its hidden reference frames), which the libraries decode
# through dav1d, in Matroska, MP4 and IVF.
for container in mkv mp4 ivf; do
  ff -f lavfi -i "$(frames 320x240)" -c:v libaom-av1 -cpu-used 8 -g 25 "$out/av1.$container"
done
# Forty seconds shaped like a broadcast recording: interlaced MPEG-2 in a transport stream, a
# key frame every 15 frames. Sheets there are read by seeking, and ahead through two decoders.
ff -f lavfi -i "$(frames 320x240 40)" -c:v mpeg2video -q:v 3 -g 15 -bf 2 -flags +ilme+ildct -top 1 \
  "$out/keys.ts"
# Twenty seconds whose first key frames are 15 frames apart (0, 15, 30, 45) and the later ones 99
# (144, 243, ...): a source that measures the first distances is told less than the whole truth.
ff -f lavfi -i "$(frames 320x240 20)" -c:v mpeg2video -q:v 3 -g 100 -bf 2 -sc_threshold 1000000000 \
  -force_key_frames "expr:lt(n,46)*not(mod(n,15))" -flags +ilme+ildct -top 1 "$out/gops.ts"
# Movies a good player shows otherwise than they are stored, in fidelity/ (fullrange.mp4 is taken
# above). They run 1 s at 25 frames a second. Unless said otherwise each shows the left half red
# (200, 60, 40) and the right half green (40, 200, 60) in sRGB, with a white square a sixth of the
# shorter side across in the stored picture's top-left corner; a picture stored squeezed is drawn
# at its shown size, then squeezed. The checks named are ffprobe's, and decoding the stored 8- or
# 10-bit codes at the patches: they are those the matrix, range and transfer give exactly.
fid=$out/fidelity
mkdir -p "$fid"
patches() {
  local white="lt(X,min(W,H)/6)*lt(Y,min(W,H)/6)"
  echo "nullsrc=s=$1:r=25:d=0.04,format=gbrp,geq=r='if($white,255,if(lt(X,W/2),200,40))':g='if($white,255,if(lt(X,W/2),60,200))':b='if($white,255,if(lt(X,W/2),40,60))',loop=loop=24:size=1,setpts=N/25/TB"
}
to709="scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"
to601="scale=out_color_matrix=bt601:out_range=tv,format=yuv420p"
tags709=(-colorspace bt709 -color_primaries bt709 -color_trc bt709)
x264=(-c:v libx264 -preset veryfast -qp 8 -g 25)
mpeg2=(-c:v mpeg2video -q:v 2 -g 12)
# 1280x720, bt709 in all three tags, range tv; red is Y'CbCr 92/105/190.
ff -f lavfi -i "$(patches 1280x720),$to709" "${x264[@]}" "${tags709[@]}" "$fid/bt709-tagged.mp4"
# The HD broadcast case: the same in a transport stream.
ff -f lavfi -i "$(patches 1280x720),$to709" "${x264[@]}" "${tags709[@]}" "$fid/bt709.ts"
# 1920x1080 converted with BT.709, every colour tag unknown: HD, so BT.709 (red 92/105/190).
ff -f lavfi -i "$(patches 1920x1080),$to709" "${x264[@]}" "$fid/untagged1080.mp4"
# 720x576, SAR 1:1, converted with BT.601, every colour tag unknown: SD, so BT.601 (red
# 102/98/191).
ff -f lavfi -i "$(patches 720x576),$to601,setsar=1" "${x264[@]}" "$fid/untagged576.mp4"
# 1280x720 full range: yuvj420p, range pc, bt709 tags; red 88/102/199, white 255.
ff -f lavfi -i "$(patches 1280x720),scale=out_color_matrix=bt709:out_range=pc,format=yuv420p" \
  "${x264[@]}" "${tags709[@]}" -color_range pc "$fid/fullrange.mp4"
# HDR10, 320x180 HEVC 10-bit, BT.2020 and PQ, the SDR picture with its white at the 203 nits of
# BT.2408's reference white (npl=203 is zimg's linear 1.0; it takes bt709 as BT.1886's gamma
# 2.4), mastered on P3 at 1000 nits, MaxCLL 1000 and MaxFALL 400. ffprobe: smpte2084,
# bt2020nc, both metadata on the frames; white is Y' 573 (PQ 58 %), red 379/455/583.
hdr=(-c:v libx265 -preset veryfast -pix_fmt yuv420p10le -color_primaries bt2020 -colorspace bt2020nc)
ff -f lavfi -i "$(patches 320x180),zscale=tin=bt709:pin=bt709:rin=full:t=smpte2084:p=bt2020:m=bt2020nc:r=limited:npl=203,format=yuv420p10le" \
  "${hdr[@]}" -color_trc smpte2084 -x265-params "log-level=error:$x265_serial:keyint=25:qp=4:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400:hdr10=1" \
  "$fid/pq.mkv"
# HLG, the same patches made the same way, without metadata: zscale applies the system gamma to
# each channel, and FFmpeg's own tone mapping undoes it so.
ff -f lavfi -i "$(patches 320x180),zscale=tin=bt709:pin=bt709:rin=full:t=arib-std-b67:p=bt2020:m=bt2020nc:r=limited:npl=203,format=yuv420p10le" \
  "${hdr[@]}" -color_trc arib-std-b67 -x265-params "log-level=error:$x265_serial:keyint=25:qp=4:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" \
  "$fid/hlg.mkv"
# 320x180 BT.709 (tagged), turned by the track's display matrix. ffprobe: rotation -90, -180, 90;
# mirrored: rotation -180 with the matrix [-1 0; 0 1] (left for right), as ffmpeg shows it.
for turn in 90 180 270; do
  ff -f lavfi -i "$(patches 320x180),$to709" "${x264[@]}" "${tags709[@]}" "$fid/rot$turn.mp4"
  python3 "$dir/patch-mp4-rotation.py" "$fid/rot$turn.mp4" $turn
done
ff -f lavfi -i "$(patches 320x180),$to709" "${x264[@]}" "${tags709[@]}" "$fid/mirrored.mp4"
python3 "$dir/patch-mp4-rotation.py" "$fid/mirrored.mp4" 0 --mirror
# MPEG-2 1440x1080 at display aspect 16:9, BT.709 tagged: SAR 4:3, shown 1920x1080.
ff -f lavfi -i "$(patches 1920x1080),scale=1440:1080:out_color_matrix=bt709:out_range=tv,format=yuv420p" \
  "${mpeg2[@]}" -aspect 16:9 "${tags709[@]}" "$fid/anamorphic1440.ts"
# A 16:9 PAL DVD: MPEG-2 720x576 in a program stream, BT.601 untagged: SAR 64:45, shown 1024x576.
ff -f lavfi -i "$(patches 1024x576),scale=720:576:out_color_matrix=bt601:out_range=tv,format=yuv420p" \
  "${mpeg2[@]}" -aspect 16:9 -f vob "$fid/dvd169.vob"
# Interlaced 720x576 (SAR 1:1, BT.601 untagged) woven from 50 pictures a second: a white bar 32
# wide jumps 96 pixels right every picture over dark grey (20), so each frame's fields show it
# 96 apart and only a deinterlaced frame shows it once at full brightness. In the earlier field
# it runs the whole height, in the later one the lower half only. The top field is the earlier
# in the first (MPEG-2, field_order tt), the bottom in the second (H.264, field_order bb);
# decoded, all 25 frames show so.
bar="color=c=0x141414:s=720x576:r=50:d=2[dark];color=c=white:s=32x576:r=50:d=2[bar];[dark][bar]overlay=x='mod(n*96,688)':y='288*mod(n+1,2)',$to601"
ff -f lavfi -i "$bar,interlace=scan=tff:lowpass=off,setsar=1" "${mpeg2[@]}" -flags +ilme+ildct -top 1 \
  -t 1 "$fid/interlaced-tff.ts"
ff -f lavfi -i "$bar,interlace=scan=bff:lowpass=off,setsar=1" "${x264[@]}" -flags +ilme+ildct -top 0 \
  -x264-params bff=1 -t 1 "$fid/interlaced-bff.ts"
# Sheets that say what they show. fade.mp4: 8 s, black up to frame 75 (3 s), the barcode clip's
# frames after it, so the first frame that is not blank is frame 75. slow.mp4: 20 s at one frame
# every 2.5 s, whose frames start well before many moments within them.
ff -f lavfi -i "nullsrc=s=320x240:r=25:d=8,format=gbrp,geq=r='if(lt(N,75),0,if(lt(Y,H/2),255*$bit,220))':g='if(lt(N,75),0,if(lt(Y,H/2),255*$bit,90))':b='if(lt(N,75),0,if(lt(Y,H/2),255*$bit,30))',format=yuv420p" \
  -c:v libx264 -preset veryfast -g 50 -bf 3 "$out/fade.mp4"
ff -f lavfi -i "nullsrc=s=320x240:r=2/5:d=20,format=gbrp,geq=r='if(lt(Y,H/2),255*$bit,220)':g='if(lt(Y,H/2),255*$bit,90)':b='if(lt(Y,H/2),255*$bit,30)',format=yuv420p" \
  -c:v libx264 -preset veryfast -g 4 "$out/slow.mp4"
# One barcode clip for each video codec Debian's ffmpeg writes and the libraries read, in the
# containers users meet it in, in codecs/: a Windows without codec packs reads none of them
# through DirectShow, so the libraries must read every one.
codecs=$out/codecs
mkdir -p "$codecs"
codec() {  # file, frame size, then the encoder's arguments
  local file=$1 size=$2
  shift 2
  ff -f lavfi -i "$(frames "$size" | sed 's/,format=yuv420p$//')" "$@" "$codecs/$file"
}
codec prores.mov 320x240 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le
codec prores.mkv 320x240 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le
codec dnxhr.mov 320x240 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p
codec dnxhr.mxf 320x240 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p
codec cfhd.mov 320x240 -c:v cfhd -pix_fmt yuv422p10le
codec cinepak.avi 320x240 -c:v cinepak -pix_fmt rgb24
codec cinepak.mov 320x240 -c:v cinepak -pix_fmt rgb24
codec msvideo1.avi 320x240 -c:v msvideo1 -pix_fmt rgb555le
# A palette movie: its three colours exactly in the palette.
ff -f lavfi -i "$(frames 320x240 | sed 's/,format=yuv420p$//'),split[a][b];[a]palettegen=max_colors=16:reserve_transparent=0:stats_mode=full[p];[b][p]paletteuse=dither=none" \
  -c:v smc "$codecs/smc.mov"
codec rpza.mov 320x240 -c:v rpza -pix_fmt rgb555be
codec qtrle.mov 320x240 -c:v qtrle -pix_fmt rgb24
codec png.mov 320x240 -c:v png -pix_fmt rgb24
codec svq1.mov 320x240 -c:v svq1 -q:v 3
codec flv1.flv 320x240 -c:v flv -q:v 3
codec flashsv.flv 320x240 -c:v flashsv -pix_fmt bgr24
codec h264.flv 320x240 -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p
codec h263.3gp 352x288 -c:v h263 -q:v 3 -pix_fmt yuv420p
codec rv10.rm 320x240 -c:v rv10 -q:v 3 -pix_fmt yuv420p
codec rv20.rm 320x240 -c:v rv20 -q:v 3 -pix_fmt yuv420p
codec wmv1.wmv 320x240 -c:v wmv1 -q:v 3 -pix_fmt yuv420p
codec mpeg2.mxf 320x240 -c:v mpeg2video -q:v 3 -pix_fmt yuv422p
codec msmpeg4v2.avi 320x240 -c:v msmpeg4v2 -q:v 3 -pix_fmt yuv420p
codec msmpeg4v3.avi 320x240 -c:v msmpeg4 -q:v 3 -pix_fmt yuv420p
codec mjpeg.avi 320x240 -c:v mjpeg -q:v 3 -pix_fmt yuvj420p
codec mjpeg.mov 320x240 -c:v mjpeg -q:v 3 -pix_fmt yuvj420p
codec huffyuv.avi 320x240 -c:v huffyuv -pix_fmt yuv422p
codec ffv1.mkv 320x240 -c:v ffv1 -pix_fmt yuv420p
codec utvideo.avi 320x240 -c:v utvideo -pix_fmt yuv420p
codec magicyuv.avi 320x240 -c:v magicyuv -pix_fmt yuv422p
codec asv1.avi 320x240 -c:v asv1 -q:v 3 -pix_fmt yuv420p
codec zmbv.avi 320x240 -c:v zmbv -pix_fmt bgr0
codec raw.avi 320x240 -c:v rawvideo -pix_fmt yuv420p
codec dv.dv 720x576 -c:v dvvideo -pix_fmt yuv420p
codec dv.avi 720x576 -c:v dvvideo -pix_fmt yuv420p
codec theora.ogv 320x240 -c:v libtheora -q:v 8 -pix_fmt yuv420p
codec vp8.webm 320x240 -c:v libvpx -b:v 2M -g 25 -pix_fmt yuv420p
codec vp8.ivf 320x240 -c:v libvpx -b:v 2M -g 25 -pix_fmt yuv420p
codec h264-422.mkv 320x240 -c:v libx264 -preset veryfast -pix_fmt yuv422p
codec h264-444-10bit.mkv 320x240 -c:v libx264 -preset veryfast -pix_fmt yuv444p10le
codec ffv1-12bit.mkv 320x240 -c:v ffv1 -pix_fmt yuv420p12le
# Pictures with an alpha channel, shown over black: opaque but for the lower field's right
# quarter, whose left half is half transparent and right half wholly (ProRes 4444 decodes to
# 12 bits).
alpha="if(lt(Y,H/2),255,if(gte(X,7*W/8),0,if(gte(X,3*W/4),128,255)))"
alpha_codec() {  # file, then the encoder's arguments
  local file=$1 source
  shift
  source=$(frames 320x240)
  source=${source%,format=yuv420p}
  ff -f lavfi -i "${source/format=gbrp/format=gbrap}:a='$alpha'" "$@" "$codecs/$file"
}
alpha_codec prores4444.mov -c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le
alpha_codec qtrle-argb.mov -c:v qtrle -pix_fmt argb
alpha_codec png-rgba.mov -c:v png -pix_fmt rgba
alpha_codec ffv1-yuva.mkv -c:v ffv1 -pix_fmt yuva420p
# Timelines a player follows: an MP4 cut 0.5 s in without decoding again, whose edit list hides
# frames 0 to 12 (ffmpeg shows frame 13 first, 37 frames, 1.5 s); and frames of two durations,
# the first 25 at 25 a second, the next 25 at 5 a second (frame 25 at 1 s, 49 at 5.8 s).
ff -f lavfi -i "$(frames 320x240)" -c:v libx264 -preset veryfast -g 50 -bf 3 "$out/uncut.mp4"
ff -ss 0.5 -i "$out/uncut.mp4" -c copy "$out/editlist.mp4"
rm -f "$out/uncut.mp4"
# Counted in the 1/25 s time base, exactly: a rate in seconds would be rounded down a frame.
vfr="setpts='if(lt(N,25),N,25+(N-25)*5)'"
vfr_frames=$(frames 320x240)
vfr_frames="${vfr_frames%,format=yuv420p},$vfr,format=yuv420p"
for container in mkv mp4; do
  ff -f lavfi -i "$vfr_frames" -fps_mode passthrough -c:v libx264 -preset veryfast -g 50 -bf 3 "$out/vfr.$container"
done
# Sound the header names in transport streams, as broadcast captures carry it: MPEG-2 with MPEG
# audio, and H.264 with three E-AC-3 tracks.
ff -f lavfi -i "$(frames 320x240 1)" -f lavfi -i "sine=d=1" -c:v mpeg2video -q:v 3 -c:a mp2 \
  "$out/sound-mp2.ts"
ff -f lavfi -i "$(frames 320x240 1)" -f lavfi -i "sine=d=1" -f lavfi -i "sine=f=300:d=1" \
  -f lavfi -i "sine=f=500:d=1" -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset veryfast \
  -c:a eac3 "$out/sound-eac3.ts"
# A picture size that changes midway: the first second at 320x240, the next at 640x480, one
# H.264 transport stream whose clock runs on (frames 0 to 49 as ever).
ff -f lavfi -i "$(frames 320x240 1)" -c:v libx264 -preset veryfast -g 25 "$out/size-a.ts"
ff -f lavfi -i "$(frames 640x480),trim=start_frame=25,setpts=PTS-STARTPTS" -c:v libx264 \
  -preset veryfast -g 25 -output_ts_offset 1.08 "$out/size-b.ts"
cat "$out/size-a.ts" "$out/size-b.ts" >"$out/sizechange.ts"
rm -f "$out/size-a.ts" "$out/size-b.ts"
# Timelines longer than the pictures: a sound track that runs on for two seconds more (Matroska,
# whose length is the longest track's), and a second programme in the same transport stream,
# its clock twenty hours on.
ff -f lavfi -i "$(frames 320x240)" -f lavfi -i "sine=d=4" -c:v libx264 -preset veryfast -g 25 \
  -c:a pcm_s16le "$out/longsound.mkv"
ff -f lavfi -i "$(frames 320x240)" -f lavfi -i "sine=d=2" -itsoffset 72000 \
  -f lavfi -i "testsrc2=s=160x120:r=25:d=1" -map 0:v -map 1:a -map 2:v -c:v mpeg2video -q:v 3 \
  -c:a mp2 -program title=one:st=0:st=1 -program title=two:st=2 "$out/programmes.ts"
# The same with the clocks the other way: the movie's programme, listed second, lies twenty hours
# on, the first programme's smaller pictures at the start.
ff -f lavfi -i "testsrc2=s=160x120:r=25:d=1" -itsoffset 72000 -f lavfi -i "$(frames 320x240)" \
  -itsoffset 72000 -f lavfi -i "sine=d=2" -map 0:v -map 1:v -map 2:a -c:v mpeg2video -q:v 3 \
  -c:a mp2 -program title=one:st=0 -program title=two:st=1:st=2 "$out/programmes-late.ts"
touch "$stamp"
