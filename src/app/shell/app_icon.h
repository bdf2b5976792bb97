// The application icon id (the resource id of the program's icon group), set at start-up.
#pragma once

int& GetAppIconId();
