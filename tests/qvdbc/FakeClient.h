/* Control block of the fake MySQL client library the tests build: the result set it serves,
   what it was called with, and how often. */
#ifndef KEL_FAKE_CLIENT_H
#define KEL_FAKE_CLIENT_H

#define FAKE_MAX_COLS 8
#define FAKE_MAX_ROWS 200

#ifdef __cplusplus
extern "C" {
#endif

struct FakeColumn {
    const char* name;
    int type;
    unsigned int flags;
    unsigned int decimals;
};

struct FakeControl {
    /* The result every stored result serves (cells NULL are SQL NULL). */
    int ncols;
    struct FakeColumn cols[FAKE_MAX_COLS];
    int nrows;
    const char* cells[FAKE_MAX_ROWS][FAKE_MAX_COLS];
    unsigned long lengths[FAKE_MAX_ROWS][FAKE_MAX_COLS];

    int fetch_row_calls, row_seek_calls, row_tell_calls, library_calls;
    char events[512]; /* "free;" and "close;" in call order */

    int options_calls, last_option, last_option_has_arg;
    unsigned int last_option_uint;
    char last_option_bool;
    char last_option_text[64];

    unsigned long long last_data_seek;
    int escape_fails;     /* mysql_real_escape_string answers (unsigned long)-1 */
    unsigned int errnum;  /* what mysql_errno answers */
};

struct FakeControl* fake_control(void);
void fake_reset(void);

#ifdef __cplusplus
}
#endif

#endif
