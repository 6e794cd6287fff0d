lumara_fuzz(document_json DEPS records)
