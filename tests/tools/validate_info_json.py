#!/usr/bin/env python3
"""Validates `sonorel info --json` on every example and fixture against the JSON Schema in the
repository, and checks that the schema names exactly the fields the tool's vocabulary has.

Usage: validate_info_json.py SONOREL SCHEMA FOLDER...
"""
import copy
import glob
import json
import os
import subprocess
import sys

import jsonschema


def schema_field_names(schema):
    names = set()
    for chunk, spec in schema["properties"]["fields"]["properties"].items():
        for member, member_spec in spec.get("properties", {}).items():
            if member_spec.get("type") == "array" and "items" in member_spec:
                for slot in range(member_spec["maxItems"]):
                    for inner in member_spec["items"]["properties"]:
                        names.add(f"{chunk}.{member}[{slot}].{inner}")
            else:
                names.add(f"{chunk}.{member}")
    return names


def main():
    tool, schema_path, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(schema_path) as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []

    vocabulary = json.loads(subprocess.run([tool, "fields", "--json"], check=True,
                                           capture_output=True, text=True).stdout)
    names = {field["name"] for field in vocabulary}
    if names != schema_field_names(schema):
        failures.append("schema and vocabulary differ: "
                        f"{sorted(names ^ schema_field_names(schema))}")

    files = sorted(p for folder in folders for p in glob.glob(os.path.join(folder, "*.wav")))
    with_fields = 0
    for path in files:
        out = subprocess.run([tool, "info", "--json", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            doc = json.loads(line)
            with_fields += bool(doc["fields"])
            for error in validator.iter_errors(doc):
                failures.append(f"{path}: {error.json_path}: {error.message[:200]}")
            if doc["fields"].get("cart"):
                # The schema is not vacuous: a title that is a number is refused.
                bad = copy.deepcopy(doc)
                bad["fields"]["cart"]["title"] = 7
                if validator.is_valid(bad):
                    failures.append(f"{path}: a cart title of 7 passes the schema")
    if not files or with_fields == 0:
        failures.append("no file with metadata fields was validated")
    for failure in failures:
        print(failure)
    print(f"{len(files)} files validated, {with_fields} with metadata fields")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
