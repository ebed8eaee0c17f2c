#pragma once
// FFmpeg is loaded when the program first reads or writes a movie, not when it starts: its
// libraries and their codec dependencies are about a hundred shared objects, and loading them
// would more than double the start-up time. The functions the movie code calls are looked up
// once into a table; the files that include this header (through FfmpegSupport.h) call them by
// their usual names, which the macros at the end route through the table. Nothing may include
// an FFmpeg header after this one.
//
// Every entry point checks InitFfmpeg() (FfmpegSupport.h) before its first call; once the
// libraries are loaded they stay loaded.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the movie code calls. A call not listed here fails to link; a name
// listed here without its macro below fails to compile where it is used.
#define ZORVEL_FFMPEG_FUNCTIONS(X)      \
    X(av_d2q)                           \
    X(av_dict_set)                      \
    X(av_find_best_stream)              \
    X(av_frame_alloc)                   \
    X(av_frame_free)                    \
    X(av_frame_get_buffer)              \
    X(av_frame_make_writable)           \
    X(av_frame_move_ref)                \
    X(av_frame_unref)                   \
    X(av_free)                          \
    X(av_freep)                         \
    X(av_image_get_linesize)            \
    X(av_log_set_level)                 \
    X(av_malloc)                        \
    X(av_new_packet)                    \
    X(av_opt_set_int)                   \
    X(av_packet_alloc)                  \
    X(av_packet_free)                   \
    X(av_packet_rescale_ts)             \
    X(av_packet_unref)                  \
    X(av_parser_close)                  \
    X(av_parser_init)                   \
    X(av_parser_parse2)                 \
    X(av_pix_fmt_desc_get)              \
    X(av_read_frame)                    \
    X(av_read_image_line2)              \
    X(av_rescale)                       \
    X(av_rescale_q)                     \
    X(av_seek_frame)                    \
    X(av_strerror)                      \
    X(av_write_frame)                   \
    X(av_write_trailer)                 \
    X(avcodec_alloc_context3)           \
    X(avcodec_descriptor_get)           \
    X(avcodec_find_decoder)             \
    X(avcodec_find_encoder_by_name)     \
    X(avcodec_flush_buffers)            \
    X(avcodec_free_context)             \
    X(avcodec_open2)                    \
    X(avcodec_parameters_from_context)  \
    X(avcodec_parameters_to_context)    \
    X(avcodec_receive_frame)            \
    X(avcodec_receive_packet)           \
    X(avcodec_send_frame)               \
    X(avcodec_send_packet)              \
    X(avformat_alloc_context)           \
    X(avformat_alloc_output_context2)   \
    X(avformat_close_input)             \
    X(avformat_find_stream_info)        \
    X(avformat_free_context)            \
    X(avformat_index_get_entries_count) \
    X(avformat_index_get_entry)         \
    X(avformat_new_stream)              \
    X(avformat_open_input)              \
    X(avformat_seek_file)               \
    X(avformat_write_header)            \
    X(avio_alloc_context)               \
    X(avio_context_free)                \
    X(avio_flush)                       \
    X(avio_seek)                        \
    X(sws_alloc_context)                \
    X(sws_freeContext)                  \
    X(sws_getCachedContext)             \
    X(sws_getCoefficients)              \
    X(sws_getColorspaceDetails)         \
    X(sws_setColorspaceDetails)         \
    X(sws_init_context)                 \
    X(sws_scale)                        \
    X(sws_scale_frame)

namespace movie {

struct FfmpegFunctions {
#define ZORVEL_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    ZORVEL_FFMPEG_FUNCTIONS(ZORVEL_FFMPEG_MEMBER)
#undef ZORVEL_FFMPEG_MEMBER
};

// Loads the libraries of the FFmpeg version the program was built with, once; false when they
// or one of the functions are missing, with the reason in `error`.
bool LoadFfmpeg(std::string& error);
// The loaded table; only after LoadFfmpeg succeeded.
const FfmpegFunctions& Ffmpeg();

}  // namespace movie

#ifndef ZORVEL_FFMPEG_LOADER
#define av_d2q (::movie::Ffmpeg().av_d2q)
#define av_dict_set (::movie::Ffmpeg().av_dict_set)
#define av_find_best_stream (::movie::Ffmpeg().av_find_best_stream)
#define av_frame_alloc (::movie::Ffmpeg().av_frame_alloc)
#define av_frame_free (::movie::Ffmpeg().av_frame_free)
#define av_frame_get_buffer (::movie::Ffmpeg().av_frame_get_buffer)
#define av_frame_make_writable (::movie::Ffmpeg().av_frame_make_writable)
#define av_frame_move_ref (::movie::Ffmpeg().av_frame_move_ref)
#define av_frame_unref (::movie::Ffmpeg().av_frame_unref)
#define av_free (::movie::Ffmpeg().av_free)
#define av_freep (::movie::Ffmpeg().av_freep)
#define av_image_get_linesize (::movie::Ffmpeg().av_image_get_linesize)
#define av_log_set_level (::movie::Ffmpeg().av_log_set_level)
#define av_malloc (::movie::Ffmpeg().av_malloc)
#define av_new_packet (::movie::Ffmpeg().av_new_packet)
#define av_opt_set_int (::movie::Ffmpeg().av_opt_set_int)
#define av_packet_alloc (::movie::Ffmpeg().av_packet_alloc)
#define av_packet_free (::movie::Ffmpeg().av_packet_free)
#define av_packet_rescale_ts (::movie::Ffmpeg().av_packet_rescale_ts)
#define av_packet_unref (::movie::Ffmpeg().av_packet_unref)
#define av_parser_close (::movie::Ffmpeg().av_parser_close)
#define av_parser_init (::movie::Ffmpeg().av_parser_init)
#define av_parser_parse2 (::movie::Ffmpeg().av_parser_parse2)
#define av_pix_fmt_desc_get (::movie::Ffmpeg().av_pix_fmt_desc_get)
#define av_read_frame (::movie::Ffmpeg().av_read_frame)
#define av_read_image_line2 (::movie::Ffmpeg().av_read_image_line2)
#define av_rescale (::movie::Ffmpeg().av_rescale)
#define av_rescale_q (::movie::Ffmpeg().av_rescale_q)
#define av_seek_frame (::movie::Ffmpeg().av_seek_frame)
#define av_strerror (::movie::Ffmpeg().av_strerror)
#define av_write_frame (::movie::Ffmpeg().av_write_frame)
#define av_write_trailer (::movie::Ffmpeg().av_write_trailer)
#define avcodec_alloc_context3 (::movie::Ffmpeg().avcodec_alloc_context3)
#define avcodec_descriptor_get (::movie::Ffmpeg().avcodec_descriptor_get)
#define avcodec_find_decoder (::movie::Ffmpeg().avcodec_find_decoder)
#define avcodec_find_encoder_by_name (::movie::Ffmpeg().avcodec_find_encoder_by_name)
#define avcodec_flush_buffers (::movie::Ffmpeg().avcodec_flush_buffers)
#define avcodec_free_context (::movie::Ffmpeg().avcodec_free_context)
#define avcodec_open2 (::movie::Ffmpeg().avcodec_open2)
#define avcodec_parameters_from_context (::movie::Ffmpeg().avcodec_parameters_from_context)
#define avcodec_parameters_to_context (::movie::Ffmpeg().avcodec_parameters_to_context)
#define avcodec_receive_frame (::movie::Ffmpeg().avcodec_receive_frame)
#define avcodec_receive_packet (::movie::Ffmpeg().avcodec_receive_packet)
#define avcodec_send_frame (::movie::Ffmpeg().avcodec_send_frame)
#define avcodec_send_packet (::movie::Ffmpeg().avcodec_send_packet)
#define avformat_alloc_context (::movie::Ffmpeg().avformat_alloc_context)
#define avformat_alloc_output_context2 (::movie::Ffmpeg().avformat_alloc_output_context2)
#define avformat_close_input (::movie::Ffmpeg().avformat_close_input)
#define avformat_find_stream_info (::movie::Ffmpeg().avformat_find_stream_info)
#define avformat_free_context (::movie::Ffmpeg().avformat_free_context)
#define avformat_index_get_entries_count (::movie::Ffmpeg().avformat_index_get_entries_count)
#define avformat_index_get_entry (::movie::Ffmpeg().avformat_index_get_entry)
#define avformat_new_stream (::movie::Ffmpeg().avformat_new_stream)
#define avformat_open_input (::movie::Ffmpeg().avformat_open_input)
#define avformat_seek_file (::movie::Ffmpeg().avformat_seek_file)
#define avformat_write_header (::movie::Ffmpeg().avformat_write_header)
#define avio_alloc_context (::movie::Ffmpeg().avio_alloc_context)
#define avio_context_free (::movie::Ffmpeg().avio_context_free)
#define avio_flush (::movie::Ffmpeg().avio_flush)
#define avio_seek (::movie::Ffmpeg().avio_seek)
#define sws_alloc_context (::movie::Ffmpeg().sws_alloc_context)
#define sws_freeContext (::movie::Ffmpeg().sws_freeContext)
#define sws_getCachedContext (::movie::Ffmpeg().sws_getCachedContext)
#define sws_getCoefficients (::movie::Ffmpeg().sws_getCoefficients)
#define sws_getColorspaceDetails (::movie::Ffmpeg().sws_getColorspaceDetails)
#define sws_setColorspaceDetails (::movie::Ffmpeg().sws_setColorspaceDetails)
#define sws_init_context (::movie::Ffmpeg().sws_init_context)
#define sws_scale (::movie::Ffmpeg().sws_scale)
#define sws_scale_frame (::movie::Ffmpeg().sws_scale_frame)
#endif
