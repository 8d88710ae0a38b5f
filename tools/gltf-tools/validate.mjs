// Runs the Khronos glTF validator over every .glb file below the given folders and prints one line
// per file; any error or warning fails the run.
//
//   node validate.mjs FOLDER...

import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import validator from 'gltf-validator';

async function* packages(folder) {
    for (const entry of await readdir(folder, { withFileTypes: true })) {
        const path = join(folder, entry.name);
        if (entry.isDirectory()) yield* packages(path);
        else if (entry.name.endsWith('.glb')) yield path;
    }
}

let failed = 0, checked = 0;
for (const folder of process.argv.slice(2)) {
    for await (const path of packages(folder)) {
        const report = await validator.validateBytes(new Uint8Array(await readFile(path)), {
            uri: path,
            maxIssues: 20,
            // A package is one file: anything outside it is an error of its own.
            externalResourceFunction: (uri) => Promise.reject(new Error(`outside resource ${uri}`)),
        });
        const { numErrors, numWarnings } = report.issues;
        const used = report.info ? (report.info.extensionsUsed || []).join(',') : '';
        checked++;
        if (numErrors || numWarnings) {
            failed++;
            console.log(`FAIL ${path}: ${numErrors} errors, ${numWarnings} warnings`);
            for (const m of report.issues.messages.filter((m) => m.severity <= 1))
                console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} at ${m.pointer || ''}: ${m.message}`);
        } else {
            console.log(`ok   ${path}${used ? ` (${used})` : ''}`);
        }
    }
}
console.log(`${checked} packages checked, ${failed} with errors or warnings`);
if (checked === 0) {
    console.log('no packages found');
    process.exit(1);
}
process.exit(failed ? 1 : 0);
