/* A stand-in for libcurl that exports nothing but curl_easy_init. */
static int handle_falso;

void* curl_easy_init(void) { return &handle_falso; }
