/* A stand-in for the MySQL client library: the 58 procedures the binding resolves, over one
   in-memory result set. Variants by compile definition: FAKE_VERSION / FAKE_INFO (what the
   version procedures answer), FAKE_OMIT_WARNING_COUNT (a procedure missing),
   FAKE_OMIT_VERSION (mysql_get_client_version missing). */
#include <mariadb/mysql.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "FakeClient.h"

#ifndef FAKE_VERSION
#define FAKE_VERSION 30320
#endif
#ifndef FAKE_INFO
#define FAKE_INFO "3.3.20"
#endif

#define EXPORT __attribute__((visibility("default")))

static struct FakeControl control;

EXPORT struct FakeControl* fake_control(void) { return &control; }
EXPORT void fake_reset(void) { memset(&control, 0, sizeof control); }

struct fake_conn {
    int connected;
};

struct fake_res {
    int pos;
    MYSQL_FIELD fields[FAKE_MAX_COLS];
    char* row[FAKE_MAX_COLS];
    unsigned long lens[FAKE_MAX_COLS];
};

static void event(const char* e) {
    size_t n = strlen(control.events);
    if (n + strlen(e) + 1 < sizeof control.events) strcat(control.events, e);
}

#define CALL() (control.library_calls++)
#define RES(r) ((struct fake_res*)(r))

EXPORT my_ulonglong mysql_affected_rows(MYSQL* m) { (void)m; CALL(); return 3; }
EXPORT my_bool mysql_autocommit(MYSQL* m, my_bool mode) { (void)m; (void)mode; CALL(); return 0; }
EXPORT my_bool mysql_change_user(MYSQL* m, const char* u, const char* p, const char* d) {
    (void)m; (void)u; (void)p; (void)d; CALL(); return 0;
}
EXPORT const char* mysql_character_set_name(MYSQL* m) { (void)m; CALL(); return "latin1"; }
EXPORT void mysql_close(MYSQL* m) { CALL(); event("close;"); free(m); }
EXPORT my_bool mysql_commit(MYSQL* m) { (void)m; CALL(); return 0; }
EXPORT void mysql_data_seek(MYSQL_RES* r, unsigned long long offset) {
    CALL();
    control.last_data_seek = offset;
    RES(r)->pos = (int)offset;
}
EXPORT void mysql_debug(const char* d) { (void)d; CALL(); }
EXPORT int mysql_dump_debug_info(MYSQL* m) { (void)m; CALL(); return 0; }
EXPORT unsigned int mysql_errno(MYSQL* m) { (void)m; CALL(); return control.errnum; }
EXPORT const char* mysql_error(MYSQL* m) { (void)m; CALL(); return control.errnum ? "fake error" : ""; }
EXPORT MYSQL_FIELD* mysql_fetch_field(MYSQL_RES* r) { (void)r; CALL(); return NULL; }
EXPORT MYSQL_FIELD* mysql_fetch_field_direct(MYSQL_RES* r, unsigned int n) {
    CALL();
    return n < (unsigned)control.ncols ? &RES(r)->fields[n] : NULL;
}
EXPORT MYSQL_FIELD* mysql_fetch_fields(MYSQL_RES* r) { CALL(); return RES(r)->fields; }
EXPORT unsigned long* mysql_fetch_lengths(MYSQL_RES* r) { CALL(); return RES(r)->lens; }
EXPORT MYSQL_ROW mysql_fetch_row(MYSQL_RES* r) {
    CALL();
    control.fetch_row_calls++;
    struct fake_res* res = RES(r);
    if (res->pos >= control.nrows) return NULL;
    for (int c = 0; c < control.ncols; ++c) {
        res->row[c] = (char*)control.cells[res->pos][c];
        res->lens[c] = control.cells[res->pos][c] ? control.lengths[res->pos][c] : 0;
    }
    res->pos++;
    return res->row;
}
EXPORT unsigned int mysql_field_count(MYSQL* m) { (void)m; CALL(); return (unsigned)control.ncols; }
EXPORT MYSQL_FIELD_OFFSET mysql_field_seek(MYSQL_RES* r, MYSQL_FIELD_OFFSET o) { (void)r; CALL(); return o; }
EXPORT MYSQL_FIELD_OFFSET mysql_field_tell(MYSQL_RES* r) { (void)r; CALL(); return 0; }
EXPORT void mysql_free_result(MYSQL_RES* r) { CALL(); event("free;"); free(r); }
EXPORT void mysql_get_character_set_info(MYSQL* m, MY_CHARSET_INFO* cs) {
    (void)m;
    CALL();
    memset(cs, 0, sizeof *cs);
    cs->number = 8;
    cs->csname = "latin1";
    cs->name = "latin1_swedish_ci";
    cs->mbminlen = cs->mbmaxlen = 1;
}
#ifndef FAKE_OMIT_VERSION
EXPORT unsigned long mysql_get_client_version(void) { return FAKE_VERSION; }
#endif
EXPORT const char* mysql_get_client_info(void) { return FAKE_INFO; }
EXPORT char* mysql_get_host_info(MYSQL* m) { (void)m; CALL(); return (char*)"fake via TCP/IP"; }
EXPORT unsigned int mysql_get_proto_info(MYSQL* m) { (void)m; CALL(); return 10; }
EXPORT char* mysql_get_server_info(MYSQL* m) { (void)m; CALL(); return (char*)"10.11.0-fake"; }
EXPORT unsigned long mysql_get_server_version(MYSQL* m) { (void)m; CALL(); return 101100; }
EXPORT const char* mysql_get_ssl_cipher(MYSQL* m) { (void)m; CALL(); return NULL; }
EXPORT unsigned long mysql_hex_string(char* to, const char* from, unsigned long len) {
    static const char hex[] = "0123456789ABCDEF";
    CALL();
    for (unsigned long i = 0; i < len; ++i) {
        to[2 * i] = hex[(unsigned char)from[i] >> 4];
        to[2 * i + 1] = hex[(unsigned char)from[i] & 15];
    }
    to[2 * len] = 0;
    return 2 * len;
}
EXPORT const char* mysql_info(MYSQL* m) { (void)m; CALL(); return NULL; }
EXPORT MYSQL* mysql_init(MYSQL* m) {
    (void)m;
    CALL();
    return (MYSQL*)calloc(1, sizeof(struct fake_conn));
}
EXPORT my_ulonglong mysql_insert_id(MYSQL* m) { (void)m; CALL(); return 0; }
EXPORT my_bool mysql_more_results(MYSQL* m) { (void)m; CALL(); return 0; }
EXPORT int mysql_next_result(MYSQL* m) { (void)m; CALL(); return -1; }
EXPORT unsigned int mysql_num_fields(MYSQL_RES* r) { (void)r; CALL(); return (unsigned)control.ncols; }
EXPORT my_ulonglong mysql_num_rows(MYSQL_RES* r) { (void)r; CALL(); return (my_ulonglong)control.nrows; }
EXPORT int mysql_options(MYSQL* m, enum mysql_option option, const void* arg) {
    (void)m;
    CALL();
    control.options_calls++;
    control.last_option = (int)option;
    control.last_option_has_arg = arg != NULL;
    control.last_option_uint = 0;
    control.last_option_bool = 0;
    control.last_option_text[0] = 0;
    if (!arg) return 0;
    switch (option) {
        case MYSQL_OPT_CONNECT_TIMEOUT: case MYSQL_OPT_READ_TIMEOUT: case MYSQL_OPT_WRITE_TIMEOUT:
        case MYSQL_OPT_LOCAL_INFILE: case MYSQL_OPT_PROTOCOL:
            control.last_option_uint = *(const unsigned int*)arg;
            break;
        case MYSQL_SECURE_AUTH: case MYSQL_REPORT_DATA_TRUNCATION: case MYSQL_OPT_RECONNECT:
        case MYSQL_OPT_SSL_VERIFY_SERVER_CERT: case MYSQL_ENABLE_CLEARTEXT_PLUGIN:
        case MYSQL_OPT_CAN_HANDLE_EXPIRED_PASSWORDS:
            control.last_option_bool = *(const my_bool*)arg;
            break;
        default:
            strncpy(control.last_option_text, (const char*)arg, sizeof control.last_option_text - 1);
            break;
    }
    return 0;
}
EXPORT int mysql_options4(MYSQL* m, enum mysql_option o, const void* a, const void* b) {
    (void)m; (void)o; (void)a; (void)b; CALL(); return 0;
}
EXPORT int mysql_ping(MYSQL* m) { CALL(); return ((struct fake_conn*)m)->connected ? 0 : 1; }
EXPORT int mysql_query(MYSQL* m, const char* q) { (void)m; (void)q; CALL(); return 0; }
EXPORT MYSQL* mysql_real_connect(MYSQL* m, const char* h, const char* u, const char* p, const char* d,
                                 unsigned int port, const char* s, unsigned long f) {
    (void)h; (void)u; (void)p; (void)d; (void)port; (void)s; (void)f;
    CALL();
    ((struct fake_conn*)m)->connected = 1;
    return m;
}
EXPORT unsigned long mysql_real_escape_string(MYSQL* m, char* to, const char* from, unsigned long len) {
    (void)m;
    CALL();
    if (control.escape_fails) return (unsigned long)-1;
    unsigned long n = 0;
    for (unsigned long i = 0; i < len; ++i) {
        if (from[i] == '\'' || from[i] == '\\') to[n++] = '\\';
        to[n++] = from[i];
    }
    to[n] = 0;
    return n;
}
EXPORT int mysql_real_query(MYSQL* m, const char* q, unsigned long l) { (void)m; (void)q; (void)l; CALL(); return 0; }
EXPORT int mysql_refresh(MYSQL* m, unsigned int o) { (void)m; (void)o; CALL(); return 0; }
EXPORT my_bool mysql_rollback(MYSQL* m) { (void)m; CALL(); return 0; }
/* A row position is the row's index plus one; NULL is past the last row, as in the real one. */
EXPORT MYSQL_ROW_OFFSET mysql_row_seek(MYSQL_RES* r, MYSQL_ROW_OFFSET o) {
    CALL();
    control.row_seek_calls++;
    struct fake_res* res = RES(r);
    MYSQL_ROW_OFFSET before = res->pos >= control.nrows ? NULL : (MYSQL_ROW_OFFSET)(uintptr_t)(res->pos + 1);
    res->pos = o ? (int)((uintptr_t)o - 1) : control.nrows;
    return before;
}
EXPORT MYSQL_ROW_OFFSET mysql_row_tell(MYSQL_RES* r) {
    CALL();
    control.row_tell_calls++;
    struct fake_res* res = RES(r);
    return res->pos >= control.nrows ? NULL : (MYSQL_ROW_OFFSET)(uintptr_t)(res->pos + 1);
}
EXPORT int mysql_select_db(MYSQL* m, const char* d) { (void)m; (void)d; CALL(); return 0; }
EXPORT int mysql_set_character_set(MYSQL* m, const char* c) { (void)m; (void)c; CALL(); return 0; }
EXPORT int mysql_set_server_option(MYSQL* m, enum enum_mysql_set_option o) { (void)m; (void)o; CALL(); return 0; }
EXPORT int mysql_shutdown(MYSQL* m, enum mysql_enum_shutdown_level l) { (void)m; (void)l; CALL(); return 0; }
EXPORT const char* mysql_sqlstate(MYSQL* m) { (void)m; CALL(); return "00000"; }
EXPORT int mysql_ssl_set(MYSQL* m, const char* k, const char* c, const char* ca, const char* cp, const char* ci) {
    (void)m; (void)k; (void)c; (void)ca; (void)cp; (void)ci; CALL(); return 0;
}
EXPORT char* mysql_stat(MYSQL* m) { (void)m; CALL(); return (char*)"Uptime: 1"; }
EXPORT MYSQL_RES* mysql_store_result(MYSQL* m) {
    (void)m;
    CALL();
    if (control.ncols == 0) return NULL;
    struct fake_res* r = (struct fake_res*)calloc(1, sizeof *r);
    for (int c = 0; c < control.ncols; ++c) {
        r->fields[c].name = (char*)control.cols[c].name;
        r->fields[c].name_length = control.cols[c].name ? (unsigned)strlen(control.cols[c].name) : 0;
        r->fields[c].type = (enum enum_field_types)control.cols[c].type;
        r->fields[c].flags = control.cols[c].flags;
        r->fields[c].decimals = control.cols[c].decimals;
        r->fields[c].length = 11;
    }
    return (MYSQL_RES*)r;
}
EXPORT unsigned long mysql_thread_id(MYSQL* m) { (void)m; CALL(); return 7; }
EXPORT MYSQL_RES* mysql_use_result(MYSQL* m) { return mysql_store_result(m); }
#ifndef FAKE_OMIT_WARNING_COUNT
EXPORT unsigned int mysql_warning_count(MYSQL* m) { (void)m; CALL(); return 0; }
#endif
