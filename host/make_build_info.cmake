# Writes the app's build info: when it was built, its version name and its version code (the
# name's digits without the dots).
string(TIMESTAMP now "%s" UTC)
string(REPLACE "." "" code "${VERSION_NAME}")
file(WRITE ${OUT} "{\n  \"buildTimestamp\": ${now},\n  \"bundleVersion\": \"${VERSION_NAME}\",\n  \"bundleVersionCode\": ${code}\n}\n")
