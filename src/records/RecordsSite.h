#pragma once
// The base address of the records web site ("http://host/dir/"), fixed when the
// program is configured: records are posted to its "submit.php", and the
// records page is the address itself. It is defined in one source file that
// the build writes, so that changing it rebuilds that file alone.

extern const char recordsSiteBase[];
