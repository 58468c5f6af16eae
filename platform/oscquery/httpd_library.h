// libmicrohttpd, opened when the OSCQuery server first starts: a program
// that never serves loads neither it nor the TLS libraries it stands on.
// Null when it cannot be opened; the server then does not start.
#pragma once

#include <microhttpd.h>

struct httpd_calls {
    decltype(&::MHD_start_daemon) start_daemon;
    decltype(&::MHD_stop_daemon) stop_daemon;
    decltype(&::MHD_create_response_from_buffer) create_response_from_buffer;
    decltype(&::MHD_add_response_header) add_response_header;
    decltype(&::MHD_queue_response) queue_response;
    decltype(&::MHD_destroy_response) destroy_response;
    decltype(&::MHD_get_connection_info) get_connection_info;
    decltype(&::MHD_get_connection_values) get_connection_values;
    decltype(&::MHD_lookup_connection_value) lookup_connection_value;
    decltype(&::MHD_get_daemon_info) get_daemon_info;
};

const httpd_calls *httpd_library(void);
