#pragma once
// The base address of the records web site ("http://host/dir/"), fixed when the
// program is built: records are posted to its "submit.php", and the records page
// is the address itself.

#ifndef MORVASK_RECORDS_SITE_BASE
#error "MORVASK_RECORDS_SITE_BASE must be defined by the build"
#endif

inline constexpr char recordsSiteBase[] = MORVASK_RECORDS_SITE_BASE;
