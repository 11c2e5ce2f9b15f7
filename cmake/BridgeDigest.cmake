# Writes the SHA-256 of the bridge program into a source file of the main program.
file(SHA256 "${INPUT}" digest)
file(WRITE "${OUTPUT}.tmp" "extern const char* const BuiltBridgeDigest;\nconst char* const BuiltBridgeDigest = \"${digest}\";\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
