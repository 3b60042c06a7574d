/* Empty: glibc-compat.h defines what the sources use of it. */
