// Runs the Khronos glTF validator over one GLB and prints its report as JSON on stdout.
// Usage: node gltf_validate.js FILE.glb [MODULE_DIR]; exit 0 when the report has no error and
// no warning, 1 when it has, 2 when the validator cannot be found or the file cannot be read.
'use strict';
const fs = require('fs');
const path = require('path');

const file = process.argv[2];
const places = [process.argv[3], process.env.VX_GLTF_VALIDATOR, path.join(__dirname, '..', '..', '.tools', 'node_modules')]
    .filter(Boolean);
let validator;
for (const place of places) {
    try {
        validator = require(require.resolve('gltf-validator', {paths: [place]}));
        break;
    } catch (e) {}
}
if (!validator) {
    try {
        validator = require('gltf-validator');
    } catch (e) {
        console.error('gltf-validator not found (npm install gltf-validator)');
        process.exit(2);
    }
}
let bytes;
try {
    bytes = new Uint8Array(fs.readFileSync(file));
} catch (e) {
    console.error(String(e));
    process.exit(2);
}
validator.validateBytes(bytes, {uri: path.basename(file), maxIssues: 0})
    .then((report) => {
        console.log(JSON.stringify(report, null, 1));
        const n = report.issues;
        process.exit(n.numErrors === 0 && n.numWarnings === 0 ? 0 : 1);
    })
    .catch((e) => {
        console.error(String(e));
        process.exit(2);
    });
