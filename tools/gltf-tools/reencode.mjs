// Re-encodes packages with glTF Transform, the way content pipelines do, and checks that the
// engine reads every result as it reads the original: the same objects, poses and components,
// and the same geometry (counts, and bounds within the encoding's tolerance).
//
//   node reencode.mjs PACKAGEDUMP OUTDIR PACKAGE...
//
// PACKAGEDUMP is the orvex-packagedump program; OUTDIR receives the re-encoded files.

import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { basename, join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const [dumper, outDir, ...inputs] = process.argv.slice(2);
// A cross build's dumper runs through its emulator (ORVEX_EMULATOR, empty natively).
const dumperCommand = [...(process.env.ORVEX_EMULATOR || '').split(' ').filter(Boolean), dumper];
const cli = join(dirname(fileURLToPath(import.meta.url)), 'node_modules', '.bin', 'gltf-transform');

// Each encoding with the tolerance its geometry keeps, as a fraction of the mesh's extent
// (quantize and meshopt: 14-bit positions by default; Draco: 14 bits as well, after its own
// prediction). Quantizing moves the dequantization into node transforms: the nodes holding meshes
// get another pose (or an unnamed child holding the mesh), so there the geometry is compared in
// world space. Every tool here may drop vertices no triangle uses; Draco drops triangles with two
// corners alike (a sphere's poles).
const ENCODINGS = [
    { name: 'meshopt', args: ['meshopt'], tolerance: 1 / 4096, movesMeshes: true, reordersVertices: true },
    { name: 'quantize', args: ['quantize'], tolerance: 1 / 4096, movesMeshes: true, reordersVertices: true },
    { name: 'draco', args: ['draco'], tolerance: 1 / 4096, reordersVertices: true, dropsDegenerate: true },
    { name: 'weld', args: ['weld'], tolerance: 0, reordersVertices: true },
    { name: 'dedup', args: ['dedup'], tolerance: 0 },
    { name: 'resize', args: ['resize', '--width', '64', '--height', '64'], tolerance: 0 },
    { name: 'webp', args: ['webp'], tolerance: 0 },
];

function dump(path) {
    return JSON.parse(execFileSync(dumperCommand[0], [...dumperCommand.slice(1), path], { encoding: 'utf8', maxBuffer: 64 << 20 }));
}

// The mesh renderers of a dump: what they draw, where, in world space.
function meshes(d) {
    return d.objects
        .filter((o) => o.details && o.details.MeshRenderer)
        .map((o) => ({ path: o.path, ...o.details.MeshRenderer }))
        .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

function close(a, b, tolerance, extent) {
    return a.every((v, i) => Math.abs(v - b[i]) <= tolerance * extent + 2e-4);
}

function compare(original, encoded, e) {
    const problems = [];
    const named = (d) => d.objects.filter((o) => !/^Node\d+$/.test(o.name));
    const a = named(original), b = named(encoded);
    if (!e.movesMeshes) {
        // Everything but the geometry is exactly as it was.
        const strip = (o) => {
            const { details, ...rest } = o;
            const kept = { ...details };
            delete kept.MeshRenderer;
            return JSON.stringify({ ...rest, details: kept });
        };
        if (a.length !== b.length) problems.push(`${b.length} objects instead of ${a.length}`);
        else a.forEach((o, i) => {
            if (strip(o) !== strip(b[i])) problems.push(`object ${o.path} differs`);
        });
    } else {
        // The objects keep their names, flags and components (a mesh renderer may have moved to an
        // unnamed child); those without a mesh keep their world poses.
        const byPath = new Map(b.map((o) => [o.path, o]));
        const without = (list) => list.filter((c) => c !== 'MeshRenderer').join(',');
        for (const o of a) {
            const m = byPath.get(o.path);
            if (!m) problems.push(`object ${o.path} is missing`);
            else if (o.activeSelf !== m.activeSelf || o.tag !== m.tag || o.layer !== m.layer || without(o.components) !== without(m.components))
                problems.push(`object ${o.path} differs`);
            else if (!o.components.includes('MeshRenderer') && (!close(o.position, m.position, 0, 1) || !close(o.rotation, m.rotation, 0, 1)))
                problems.push(`object ${o.path} moved`);
        }
    }
    const ma = meshes(original), mb = meshes(encoded);
    if (ma.length !== mb.length) problems.push(`${mb.length} meshes instead of ${ma.length}`);
    const sortKey = (m) => m.worldBounds.min.concat(m.worldBounds.max).map((v) => v.toFixed(2)).join(',') + m.triangleCount;
    const sa = [...ma].sort((x, y) => (sortKey(x) < sortKey(y) ? -1 : 1));
    const sb = [...mb].sort((x, y) => (sortKey(x) < sortKey(y) ? -1 : 1));
    sa.forEach((m, i) => {
        const n = sb[i];
        if (!n) return;
        const triangles = e.dropsDegenerate ? n.triangleCount <= m.triangleCount && n.triangleCount > 0 : n.triangleCount === m.triangleCount;
        if (!triangles) problems.push(`${m.path}: ${n.triangleCount} triangles instead of ${m.triangleCount}`);
        if (!e.reordersVertices && m.vertexCount !== n.vertexCount)
            problems.push(`${m.path}: ${n.vertexCount} vertices instead of ${m.vertexCount}`);
        const extent = Math.max(...m.worldBounds.max.map((v, k) => v - m.worldBounds.min[k]), 1e-6);
        if (!close(m.worldBounds.min, n.worldBounds.min, e.tolerance, extent) || !close(m.worldBounds.max, n.worldBounds.max, e.tolerance, extent))
            problems.push(`${m.path}: bounds ${JSON.stringify(n.worldBounds)} instead of ${JSON.stringify(m.worldBounds)}`);
    });
    return problems;
}

mkdirSync(outDir, { recursive: true });
let failed = 0;
for (const input of inputs) {
    const original = dump(input);
    for (const e of ENCODINGS) {
        const out = join(outDir, `${basename(input, '.glb')}.${e.name}.glb`);
        execFileSync(cli, [e.args[0], input, out, ...e.args.slice(1)], { stdio: ['ignore', 'ignore', 'inherit'] });
        let problems;
        try {
            problems = compare(original, dump(out), e);
        } catch (error) {
            problems = [`does not open: ${error.stderr || error.message}`];
        }
        if (problems.length) {
            failed++;
            console.log(`FAIL ${out}`);
            for (const p of problems.slice(0, 10)) console.log(`  ${p}`);
        } else console.log(`ok   ${out}`);
    }
}
process.exit(failed ? 1 : 0);
